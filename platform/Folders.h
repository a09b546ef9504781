#pragma once

#include <string>

namespace platform {

// The program's folders, each ending in "/". The base folder is the program folder without a
// trailing "bin" folder; the others hang below the base.
struct Folders {
    std::string program;
    std::string base;
    std::string data;
    std::string database;
    std::string log;
    std::string update;
    std::string temporary;
    std::string test;
    std::string user;

    static Folders fromProgramFolder(std::string programFolder);
    static Folders ofRunningProgram();
};

// Folder of the running program file, ending in "/".
std::string runningProgramFolder();

}  // namespace platform
