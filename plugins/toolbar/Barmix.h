#pragma once

// The chart toolbar plug-in: a 25-pixel strip of twelve buttons (home, refresh, zoom in, zoom out,
// trend, daily, 1, 3, 5, 15, 30 and 60 minutes). A click sends the host the message number
// registered for the button; the host says which button shows as checked.

#include "platform/MessageSink.h"

class QWidget;

#define BARMIX_EXPORT extern "C" __attribute__((visibility("default")))

// Creates the toolbar as a child of `parent` and shows it; returns the toolbar window.
BARMIX_EXPORT QWidget* dll_ShowToolBar(QWidget* parent);
// Stores the message number of button `index` (0 to 11; others are ignored).
BARMIX_EXPORT void dll_ToolBarRegistMsgID(QWidget* toolbar, int index, unsigned message);
// Sets the window that receives the button messages.
BARMIX_EXPORT void dll_SetToolBarParent(QWidget* toolbar, platform::MessageSink* host);
// flag 1: only button `index` shows as checked; any other flag: it shows as unchecked.
BARMIX_EXPORT void dll_SetButtonChecked(QWidget* toolbar, int index, int flag);
