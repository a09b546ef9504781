#include "platform/gui/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace platform {
namespace {

int showBox(const std::string& text, const std::string& caption, BoxButtons buttons) {
    const auto choice = buttons == BoxButtons::OkCancel
                            ? QMessageBox::Ok | QMessageBox::Cancel
                            : QMessageBox::StandardButtons(QMessageBox::Ok);
    const auto answer =
        QMessageBox::information(QApplication::activeWindow(), QString::fromStdString(caption),
                                 QString::fromStdString(text), choice);
    return answer == QMessageBox::Ok ? kIdOk : kIdCancel;
}

}  // namespace

MessageBoxPresenter qtMessageBoxPresenter() {
    return [](const std::string& text, const std::string& caption, BoxButtons buttons) {
        auto* app = QCoreApplication::instance();
        if (app == nullptr) return kIdOk;
        if (QThread::currentThread() == app->thread()) return showBox(text, caption, buttons);
        int result = kIdOk;
        QMetaObject::invokeMethod(
            app, [&] { result = showBox(text, caption, buttons); }, Qt::BlockingQueuedConnection);
        return result;
    };
}

}  // namespace platform
