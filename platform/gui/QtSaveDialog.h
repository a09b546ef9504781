#pragma once

#include "platform/SaveDialog.h"

namespace platform {

// The save dialog on Qt: the desktop filter turned into Qt's, the default extension added when the
// name has none, a new file allowed, an existing one confirmed.
SaveDialogPresenter qtSaveDialogPresenter();
// "Deal files(*.txt)|*.txt|All files(*.*)|*.*||" → "Deal files(*.txt);;All files(*.*)".
std::string qtFilterOf(const std::string& desktopFilter);

}  // namespace platform
