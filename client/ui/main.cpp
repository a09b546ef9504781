// Quodesk: the trading client.
#include "client/ui/CQuodeskDlg.h"
#include "extern/login/LoginDialog.h"
#include "platform/CrashHandler.h"
#include "platform/Folders.h"
#include "platform/ShutdownSignals.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtMessageBox.h"
#include "platform/gui/QtSaveDialog.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quodesk"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));  // the installed entry
    const platform::Folders folders = platform::Folders::ofRunningProgram();
    for (const std::string& folder : {folders.data, folders.database, folders.log, folders.update,
                                      folders.temporary, folders.test, folders.user}) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    if (folders.perUser)  // an installed program folder is not writable: say where the files are
        std::fprintf(stderr,
                     "Quodesk: the program folder %s is read-only; settings, logs and data are "
                     "kept in %s\n",
                     folders.program.c_str(), folders.base.c_str());
    platform::installCrashHandler(folders.settings + "crashdump.dmp");
    platform::installFontSubstitutions();
    platform::ScopedMessageBoxPresenter dialogs(platform::qtMessageBoxPresenter());
    platform::ScopedSaveDialogPresenter saveDialogs(platform::qtSaveDialogPresenter());
    // Qt's own dialogs in Chinese (确定/取消 and the file dialog's texts), and Chinese month and
    // day names in the date pickers' calendars.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    CQuodeskDlg window(folders);
    // SIGTERM or SIGINT (a logout, a service stop): the workers and links stop as on a close,
    // without asking, and every event loop ends, the login window's included.
    platform::ShutdownSignals stopRequests;
    QSocketNotifier stopNotifier(stopRequests.fd(), QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [&] {
        stopRequests.read();
        window.shutDown();
        QCoreApplication::exit(0);
    });
    // A scripted run (screenshots, demonstrations) may log in with the account given in the
    // environment; nothing is logged in otherwise.
    const char* user = std::getenv("VELMORA_LOGIN_USER");
    const char* password = std::getenv("VELMORA_LOGIN_PASSWORD");
    if (user != nullptr && password != nullptr) {
        const QString u = QString::fromUtf8(user), p = QString::fromUtf8(password);
        const bool simulated = std::getenv("VELMORA_LOGIN_SIMULATED") != nullptr;
        window.onLoginShown = [u, p, simulated](LoginDialog& dialog) {
            QTimer::singleShot(1500, &dialog,
                               [&dialog, u, p, simulated] { dialog.submitWith(u, p, simulated); });
        };
    }
    if (!window.start()) return 0;
    return app.exec();
}
