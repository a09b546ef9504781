#pragma once

class QLineEdit;

namespace platform {

// Overwrites the text of a password field where the field keeps it, then empties the field.
void forgetText(QLineEdit& field);

}  // namespace platform
