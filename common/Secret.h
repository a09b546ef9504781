#pragma once

#include <string>

namespace common {

// Overwrites a password's bytes where they lie, then empties the string: a copy that has served
// its purpose leaves nothing behind in the process's memory.
void wipe(std::string& secret);

}  // namespace common
