#pragma once

#include "platform/MessageSink.h"

class QWidget;

#define FILLORA_EXPORT extern "C" __attribute__((visibility("default")))

// Today's trades page of the desk, made a child of the desk window, reporting to `host`.
FILLORA_EXPORT QWidget* CallFillora(QWidget* desk, platform::MessageSink* host);
