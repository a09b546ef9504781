#pragma once

#include <string>

namespace platform {

// The program's folders, each ending in "/". The base folder is the program folder without a
// trailing "bin" folder; the others hang below the base. The profile files (Config.ini, the
// server lists, UpdateList.ini) lie in `settings`, the programs the client runs by path in
// `program` and `tools` (the speed test).
struct Folders {
    std::string program;
    std::string settings;
    std::string tools;
    std::string base;
    std::string data;
    std::string database;
    std::string log;
    std::string update;
    std::string temporary;
    std::string test;
    std::string user;
    bool perUser = false;  // the program folder is not writable: see ofRunningProgram

    // Everything beside the program.
    static Folders fromProgramFolder(std::string programFolder);
    // The same while the program folder is writable (a copy in the trader's home). An installed,
    // read-only program keeps its programs where they are; the base, with the profile files, is
    // the user's data folder ($XDG_DATA_HOME/Velmora/, else ~/.local/share/Velmora/), whose
    // profile files are copied from the program folder where they are missing.
    static Folders forProgramFolder(const std::string& programFolder);
    static Folders ofRunningProgram();
};

// Folder of the running program file, ending in "/".
std::string runningProgramFolder();
// Whether a file can be made in the folder (checked by making one: a read-only mount refuses
// even the administrator).
bool folderWritable(const std::string& folder);
// The user's data folder for this program, ending in "/".
std::string userDataFolder();

}  // namespace platform
