#pragma once

#include "platform/MessageSink.h"

class QWidget;

#define ENTORA_EXPORT extern "C" __attribute__((visibility("default")))

// The order entry page of the desk, made a child of `desk`: it follows the contract the host
// sends (1224), sends each order action to `host` (1275) and asks `desk` to fold its panel (3024).
ENTORA_EXPORT QWidget* Dll_ShowOrderDlg(QWidget* desk, platform::MessageSink* deskSink,
                                        platform::MessageSink* host);
