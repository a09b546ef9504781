#pragma once

#include "client/net/Stamp.h"

#include <string>

namespace net {

// One deframed server message: the receipt stamp ("yyyymmdd hh:mm:ss", server time of day) and
// the body bytes.
struct InboundMessage {
    Stamp stamp;
    std::string body;
};

}  // namespace net
