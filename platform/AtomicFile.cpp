/*
 * Replaces a file's whole content by writing to a temporary file named `path` + ".tmp" + the pid
 * and renaming it over the target. The pid in the name keeps two processes replacing the same path
 * from sharing one temporary file.
 */
#include "platform/AtomicFile.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace platform {

bool replaceFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushes before the state check, so a write error still sitting in the buffer is caught
        // before the rename.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) std::filesystem::remove(temporary, error);
    return !error;
}

}  // namespace platform
