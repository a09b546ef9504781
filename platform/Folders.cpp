/*
 * Works out the program's folder layout. fromProgramFolder strips a trailing "bin/" to find the
 * base and hangs the fixed subfolders below it through below. forProgramFolder keeps that layout
 * when a new file can be made in the program folder. Otherwise it moves the base and the profile
 * files to the user's data folder and copies in any ".ini" profiles missing there.
 */
#include "platform/Folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace platform {
namespace {

Folders below(const std::string& base) {
    Folders folders;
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

std::string withSlash(std::string folder) {
    // An empty folder becomes "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The shipped profile files the user has not got yet.
void seedProfiles(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(to, error);
    // Errors go to the error_code, so an unreadable source folder copies nothing instead of
    // throwing; a file already present is never overwritten, so the user's edits survive.
    for (const auto& entry : fs::directory_iterator(from, error)) {
        if (!entry.is_regular_file(error) || entry.path().extension() != ".ini") continue;
        const fs::path target = fs::path(to) / entry.path().filename();
        if (!fs::exists(target, error)) fs::copy_file(entry.path(), target, error);
    }
}

}  // namespace

std::string runningProgramFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, the current directory is used.
    if (error) return "./";
    return exe.parent_path().string() + "/";
}

bool folderWritable(const std::string& folder) {
    const std::string probe = withSlash(folder) + ".write-check-" + std::to_string(::getpid());
    // O_EXCL makes the probe fail rather than open an existing file; the process id keeps two
    // running copies from using the same probe name.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string userDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored; an unset or empty HOME falls back to /tmp.
    if (data != nullptr && data[0] == '/') return withSlash(data) + "Velmora/";
    const char* home = std::getenv("HOME");
    return withSlash(home != nullptr && home[0] != '\0' ? home : "/tmp") + ".local/share/Velmora/";
}

Folders Folders::fromProgramFolder(std::string programFolder) {
    programFolder = withSlash(std::move(programFolder));
    std::string base = programFolder;
    constexpr std::string_view kBin = "/bin/";
    // Example: "/opt/x/bin/" (11 characters) is cut to 7, "/opt/x/", keeping the slash.
    if (base.size() >= kBin.size() && base.ends_with(kBin))
        base.resize(base.size() - kBin.size() + 1);
    Folders folders = below(base);
    folders.program = programFolder;
    folders.settings = programFolder;
    folders.tools = folders.test;
    return folders;
}

Folders Folders::forProgramFolder(const std::string& programFolder) {
    const Folders beside = fromProgramFolder(programFolder);
    if (folderWritable(beside.program)) return beside;
    Folders folders = below(userDataFolder());
    folders.program = beside.program;
    folders.settings = folders.base;
    folders.tools = beside.tools;
    folders.perUser = true;
    seedProfiles(beside.program, folders.settings);
    return folders;
}

Folders Folders::ofRunningProgram() {
    return forProgramFolder(runningProgramFolder());
}

}  // namespace platform
