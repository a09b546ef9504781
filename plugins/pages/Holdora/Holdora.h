#pragma once

#include "platform/MessageSink.h"

class QWidget;

#define HOLDORA_EXPORT extern "C" __attribute__((visibility("default")))

// The positions page of the desk: created in `parent`, reporting to `host`.
HOLDORA_EXPORT QWidget* Dll_ShowPositionDlg(QWidget* parent, platform::MessageSink* host);
