/*
 * Shows the program's message boxes as Qt dialogs. Any kind other than Ok adds Cancel, and
 * OkCancelDefaultCancel also makes the box a warning with Cancel as the default. The presenter
 * always shows the dialog on the application's thread and blocks a calling worker until the dialog
 * closes.
 */
#include "platform/gui/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace platform {
namespace {

// The buttons are named in Chinese whatever translations are installed.
int showBox(const std::string& text, const std::string& caption, BoxButtons buttons) {
    const bool warning = buttons == BoxButtons::OkCancelDefaultCancel;
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information,
                    QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    if (buttons != BoxButtons::Ok) {
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        cancel->setText(QStringLiteral("取消"));
        box.setEscapeButton(QMessageBox::Cancel);
        if (warning) box.setDefaultButton(cancel);
    }
    // Any close other than Ok, including Esc, counts as Cancel.
    return box.exec() == QMessageBox::Ok ? kIdOk : kIdCancel;
}

}  // namespace

MessageBoxPresenter qtMessageBoxPresenter() {
    return [](const std::string& text, const std::string& caption, BoxButtons buttons) {
        auto* app = QCoreApplication::instance();
        // Without an application object no dialog can show, so the answer is Ok.
        if (app == nullptr) return kIdOk;
        if (QThread::currentThread() == app->thread()) return showBox(text, caption, buttons);
        int result = kIdOk;
        // BlockingQueuedConnection holds the worker until the lambda has run, so the captured
        // locals stay alive for it.
        QMetaObject::invokeMethod(
            app, [&] { result = showBox(text, caption, buttons); }, Qt::BlockingQueuedConnection);
        return result;
    };
}

}  // namespace platform
