#include "platform/gui/SecretField.h"

#include <QLineEdit>

#include <cstring>

namespace platform {

void forgetText(QLineEdit& field) {
    // The copy shares the field's own buffer: zeroing it through the copy zeroes the field's
    // text in place, before clear() lets the buffer go. A text set from a literal lies in
    // read-only memory and is no typed secret: it is left alone.
    QString shared = field.text();
    if (!shared.isEmpty() && shared.data_ptr().isMutable())
        explicit_bzero(const_cast<QChar*>(shared.constData()),
                       static_cast<std::size_t>(shared.size()) * sizeof(QChar));
    field.clear();
}

}  // namespace platform
