#pragma once

#include "platform/MessageSink.h"

class QWidget;

#define KEYORA_EXPORT extern "C" __attribute__((visibility("default")))

// The password change page of the desk: created in `parent`, asking `host`.
KEYORA_EXPORT QWidget* Dll_ShowPassWordDlg(QWidget* parent, platform::MessageSink* host);
