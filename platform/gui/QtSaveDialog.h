#pragma once

#include "platform/SaveDialog.h"

namespace platform {

// The save dialog on Qt: the desktop filter turned into Qt's, the default extension added when the
// name has none, a new file allowed, an existing one confirmed.
SaveDialogPresenter qtSaveDialogPresenter();
// "Deal files(*.txt)|*.txt|All files(*.*)|*.*||" → "Deal files(*.txt);;All files(*.*)".
std::string qtFilterOf(const std::string& desktopFilter);
// Where the dialog opens: a bare file name in the user's documents folder (else the home
// folder), never in the program's folder; a name with a folder as it is.
std::string initialSavePath(const std::string& defaultName, const std::string& documents,
                            const std::string& home);

}  // namespace platform
