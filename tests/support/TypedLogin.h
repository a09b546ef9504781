#pragma once

#include "extern/login/LoginDialog.h"

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>

namespace testing_support {

// A login as a trader types it: once the login window has been up for `delayMs`, the user name
// replaces the one shown, the password follows and Enter submits. For CQuodeskDlg::onLoginShown.
inline std::function<void(LoginDialog&)> typedLogin(const QString& user, const QString& password,
                                                    int delayMs = 200) {
    return [user, password, delayMs](LoginDialog& dialog) {
        QTimer::singleShot(delayMs, &dialog, [&dialog, user, password] {
            auto* userField = dialog.findChild<QLineEdit*>(QStringLiteral("user"));
            auto* passwordField = dialog.findChild<QLineEdit*>(QStringLiteral("password"));
            userField->clear();
            QTest::keyClicks(userField, user);
            QTest::keyClicks(passwordField, password);
            QTest::keyClick(passwordField, Qt::Key_Return);
        });
    };
}

}  // namespace testing_support
