#pragma once

#include "client/market/ServerLineReader.h"
#include "client/net/LoginFlow.h"

#include <QColor>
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
// switch, a status line and progress. It calls back into the program; the login thread and the
// server-line reader reach it from any thread.
class LoginDialog : public QDialog, public net::LoginWindow, public market::ServerLineWindow {
  public:
    struct Callbacks {
        std::function<void(const std::string& user, const std::string& password, int lineIndex)>
            submit;
        std::function<void(int real)> accountKind;  // 1 real, 0 simulated
        std::function<void()> retest;
        // The trader picked another server line (its index and GBK name).
        std::function<void(int index, const std::string& name)> lineChanged;
    };

    LoginDialog(const QString& caption, const QString& lastUser, Callbacks callbacks,
                QWidget* parent = nullptr);

    // The server line to select when the lines arrive (GBK name), when it is among them.
    void setPreferredLine(const std::string& name);
    // Busy: the login and check buttons are off and the bar moves. Ready again: the check button
    // is on and the bar still; the login button follows setControlsEnabled.
    void setBusy(bool busy);
    void focusFirstField();
    void setProgress(int percent);

    // Safe from any thread.
    void setControlsEnabled(bool enabled) override;
    void showStatus(const std::string& text) override;
    void showFailure(const std::string& text) override;  // in the failure colour
    void setServerLines(const std::vector<std::string>& names) override;
    void loginOver() override;
    void controlsRestored() override;

    QString statusText() const;
    QColor statusColour() const;
    int progressValue() const;
    // For tests and scripted runs: fill the form and submit.
    void submitWith(const QString& user, const QString& password, bool simulated);

  private:
    // Progress and information in cyan, a failure in the board's red.
    static inline const QColor kInformationColour{0, 255, 255};
    static inline const QColor kFailureColour{255, 60, 57};
    void setStatus(const QString& text, const QColor& colour);
    template <typename Work>
    void onGuiThread(Work work);
    void submit();
    void buildLook(const QString& caption);

    Callbacks callbacks_;
    std::string preferredLine_;
    QLineEdit* user_;
    QLineEdit* password_;
    QComboBox* servers_;
    QCheckBox* simulated_;
    QLabel* status_;
    QColor statusColour_ = kInformationColour;
    QProgressBar* progress_;
    QPushButton* login_;
    QPushButton* retest_;
};
