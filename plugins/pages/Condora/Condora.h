#pragma once

#include "platform/MessageSink.h"

class QWidget;

#define CONDORA_EXPORT extern "C" __attribute__((visibility("default")))

// The conditional orders page of the desk: a layout of two tabs; it sends and takes no messages.
CONDORA_EXPORT QWidget* Dll_ShowConditionListDlg(QWidget* parent, platform::MessageSink* host);
