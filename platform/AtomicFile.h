#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces the file's content in one step: written beside it under a temporary name, then renamed
// over it, so a crash or a full disk never leaves it half written. False when it was not replaced
// (the old content stays).
bool replaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace platform
