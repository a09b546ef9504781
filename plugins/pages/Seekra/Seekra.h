#pragma once

#include "platform/MessageSink.h"

class QWidget;

#define SEEKRA_EXPORT extern "C" __attribute__((visibility("default")))

// The query pages of the desk (funds statement, trade history): created in `parent`, asking `host`.
SEEKRA_EXPORT QWidget* Dll_ShowFindDlg(QWidget* parent, platform::MessageSink* host);
