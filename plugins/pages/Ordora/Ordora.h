#pragma once

#include "platform/MessageSink.h"

class QWidget;

#define ORDORA_EXPORT extern "C" __attribute__((visibility("default")))

// Today's orders page of the desk: created in `parent`, reporting to `host`.
ORDORA_EXPORT QWidget* Dll_ShowDayCommissionDlg(QWidget* parent, platform::MessageSink* host);
