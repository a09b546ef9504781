#pragma once

#include "platform/MessageBox.h"

namespace platform {

// Shows message boxes as Qt dialogs on the window thread (a worker's box is shown there too).
MessageBoxPresenter qtMessageBoxPresenter();

}  // namespace platform
