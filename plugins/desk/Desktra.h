#pragma once

#include "platform/MessageRecord.h"
#include "platform/MessageSink.h"

class QWidget;

#define DESKTRA_EXPORT extern "C" __attribute__((visibility("default")))

// The trading desk: created in the host window `parent`; the desk and its pages report to `host`.
DESKTRA_EXPORT QWidget* Dll_ShowBusinessPlatformDlg(QWidget* parent, platform::MessageSink* host);
// The host's pre-translation of a message while the desk exists (F1 to F5 on the function tree).
DESKTRA_EXPORT void Dll_BusPlaPreTranslateMessage(QWidget* desk,
                                                  const platform::MessageRecord* message);
