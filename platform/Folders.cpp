#include "platform/Folders.h"

#include <filesystem>

namespace platform {

std::string runningProgramFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "./";
    return exe.parent_path().string() + "/";
}

Folders Folders::fromProgramFolder(std::string programFolder) {
    if (programFolder.empty() || programFolder.back() != '/') programFolder += '/';
    std::string base = programFolder;
    constexpr std::string_view kBin = "/bin/";
    if (base.size() >= kBin.size() && base.ends_with(kBin))
        base.resize(base.size() - kBin.size() + 1);
    Folders folders;
    folders.program = programFolder;
    folders.base = base;
    folders.data = base + "data/";
    folders.database = base + "db/";
    folders.log = base + "log/";
    folders.update = base + "update/";
    folders.temporary = base + "temp/";
    folders.test = base + "test/";
    folders.user = base + "usr/";
    return folders;
}

Folders Folders::ofRunningProgram() {
    return fromProgramFolder(runningProgramFolder());
}

}  // namespace platform
