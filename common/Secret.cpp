#include "common/Secret.h"

#include <cstring>

namespace common {

void wipe(std::string& secret) {
    // explicit_bzero is not optimised away like a memset of memory about to be freed.
    explicit_bzero(secret.data(), secret.capacity());
    secret.clear();
}

}  // namespace common
