#pragma once

#include "client/net/LoginFlow.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The login window: last user name, masked password, the server lines with the simulated-account
// switch, a status line and progress. It calls back into the program; the login thread reaches it
// through net::LoginWindow from any thread.
class LoginDialog : public QDialog, public net::LoginWindow {
  public:
    struct Callbacks {
        std::function<void(const std::string& user, const std::string& password, int lineIndex)>
            submit;
        std::function<void(int real)> accountKind;  // 1 real, 0 simulated
        std::function<void()> retest;
    };

    LoginDialog(const QString& caption, const QString& lastUser, Callbacks callbacks,
                QWidget* parent = nullptr);

    void setServerLines(const std::vector<QString>& names);
    void setBusy(bool busy);
    void setProgress(int percent);

    // net::LoginWindow, safe from any thread.
    void setControlsEnabled(bool enabled) override;
    void showStatus(const std::string& text) override;
    void loginOver() override;
    void controlsRestored() override;

    QString statusText() const;
    // For tests and scripted runs: fill the form and submit.
    void submitWith(const QString& user, const QString& password, bool simulated);

  private:
    template <typename Work>
    void onGuiThread(Work work);
    void submit();

    Callbacks callbacks_;
    QLineEdit* user_;
    QLineEdit* password_;
    QComboBox* servers_;
    QCheckBox* simulated_;
    QLabel* status_;
    QProgressBar* progress_;
    QPushButton* login_;
    QPushButton* retest_;
};
