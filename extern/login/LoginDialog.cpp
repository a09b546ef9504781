/*
 * Builds the login window: a painted title band, a styled form of name, password, server line and
 * simulated-account switch, a status line, a progress bar and two buttons. Widget signals turn
 * into the Callbacks the owner supplied, and calls from other threads are queued onto the dialog's
 * own thread through onGuiThread. submit turns the login button off until setControlsEnabled turns
 * it back on, hands the password on in GBK and wipes its copy. loginOver fills the bar and accepts
 * the dialog.
 */
#include "extern/login/LoginDialog.h"

#include "common/Secret.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtText.h"
#include "platform/gui/SecretField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// The band at the top: the program's emblem and name, in the main window's colours.
class TitleBand : public QWidget {
  public:
    // Fixed at 64 pixels high; the width follows the layout.
    TitleBand(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
        setFixedHeight(64);
    }

  protected:
    // Paints a dark vertical gradient and a red disc with a letter, then the name and the caption
    // as two lines right of the disc; both text boxes start at x 64 and end 8 pixels short of the
    // right edge.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient band(0, 0, 0, height());
        band.setColorAt(0, QColor(64, 64, 64));
        band.setColorAt(1, QColor(16, 16, 16));
        p.fillRect(rect(), band);
        const QRectF emblem(16, 14, 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 60, 57));
        p.drawEllipse(emblem);
        p.setPen(Qt::white);
        p.setFont(platform::desktopFont(QStringLiteral("Arial"), -24));
        p.drawText(emblem, Qt::AlignCenter, QStringLiteral("V"));
        p.setPen(QColor(255, 255, 0));
        p.setFont(platform::desktopFont(QStringLiteral("Arial"), -22));
        p.drawText(QRect(64, 8, width() - 72, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Velmora"));
        p.setPen(QColor(231, 231, 231));
        p.setFont(platform::desktopFont(QStringLiteral("宋体"), 10));
        p.drawText(QRect(64, 36, width() - 72, 20), Qt::AlignLeft | Qt::AlignVCenter, caption_);
    }

  private:
    QString caption_;
};

// Applied to the whole dialog in buildLook; the QDialog#login rule matches the object name set in
// the constructor, and the :default rule matches the login button.
constexpr const char* kStyle = R"(
QDialog#login { background: rgb(24, 24, 24); }
QLabel { color: rgb(231, 231, 231); }
QCheckBox { color: rgb(231, 231, 231); }
QLineEdit, QComboBox { background: black; color: rgb(255, 255, 0); border: 1px solid rgb(100, 100, 100);
  padding: 3px; selection-background-color: rgb(100, 100, 100); }
QLineEdit:disabled, QComboBox:disabled { color: rgb(150, 150, 150); }
QComboBox QAbstractItemView { background: black; color: rgb(231, 231, 231);
  selection-background-color: rgb(100, 100, 100); }
QPushButton { background: rgb(64, 64, 64); color: rgb(231, 231, 231);
  border: 1px solid rgb(100, 100, 100); padding: 5px 14px; }
QPushButton:default { background: rgb(200, 40, 38); color: white; border-color: rgb(255, 60, 57); }
QPushButton:disabled { background: rgb(48, 48, 48); color: rgb(120, 120, 120); }
QProgressBar { background: black; border: 1px solid rgb(100, 100, 100); height: 8px;
  color: transparent; }
QProgressBar::chunk { background: rgb(255, 60, 57); }
)";

}  // namespace

// Every child widget is created with the dialog as parent, so Qt deletes them together with it.
LoginDialog::LoginDialog(const QString& caption, const QString& lastUser, Callbacks callbacks,
                         QWidget* parent)
    : QDialog(parent),
      callbacks_(std::move(callbacks)),
      user_(new QLineEdit(lastUser, this)),
      password_(new QLineEdit(this)),
      servers_(new QComboBox(this)),
      simulated_(new QCheckBox(QStringLiteral("模拟账户"), this)),
      status_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      login_(new QPushButton(QStringLiteral("登录"), this)),
      retest_(new QPushButton(QStringLiteral("服务器测速"), this)) {
    setWindowTitle(caption);
    setObjectName(QStringLiteral("login"));
    user_->setObjectName(QStringLiteral("user"));
    user_->setMaxLength(32);
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(64);
    servers_->setObjectName(QStringLiteral("servers"));
    simulated_->setObjectName(QStringLiteral("simulated"));
    status_->setObjectName(QStringLiteral("status"));
    progress_->setObjectName(QStringLiteral("progress"));
    // A 0..100 range gives a still bar; setBusy and setControlsEnabled switch to 0..0, which Qt
    // draws as a moving busy indicator, and progressValue then reports -1.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    login_->setObjectName(QStringLiteral("submit"));
    retest_->setObjectName(QStringLiteral("retest"));
    // Enter anywhere in the form presses the login button, once: the button is the dialog's
    // default and nothing else answers Enter.
    login_->setDefault(true);
    // Without this, the check button could take the default role when it has focus, and Enter
    // would start a speed test instead of a login.
    retest_->setAutoDefault(false);
    buildLook(caption);

    connect(login_, &QPushButton::clicked, this, [this] { submit(); });
    connect(retest_, &QPushButton::clicked, this, [this] {
        if (callbacks_.retest) callbacks_.retest();
    });
    // Checked means simulated, so the callback gets 0 when checked and 1 otherwise, matching
    // accountKind's 1-real convention.
    connect(simulated_, &QCheckBox::toggled, this, [this](bool on) {
        if (callbacks_.accountKind) callbacks_.accountKind(on ? 0 : 1);
    });
    // activated fires only for the trader's own choice, not for setCurrentIndex; the name is kept
    // in GBK because setServerLines compares it with GBK names.
    connect(servers_, &QComboBox::activated, this, [this](int index) {
        preferredLine_ = platform::toGbk(servers_->itemText(index));
        if (callbacks_.lineChanged) callbacks_.lineChanged(index, preferredLine_);
    });
    focusFirstField();
}

// Typing goes to the name, or to the password when the name is remembered.
void LoginDialog::focusFirstField() {
    (user_->text().isEmpty() ? user_ : password_)->setFocus(Qt::OtherFocusReason);
}

// Style and font are set on the dialog so that the children inherit them. The title band sits
// above a margined body: a grid of right-aligned labels with a stretching field column, then the
// status line, the bar, and the button row with the check button on the left and login on the
// right.
void LoginDialog::buildLook(const QString& caption) {
    setStyleSheet(QString::fromUtf8(kStyle));
    setFont(platform::desktopFont(QStringLiteral("宋体"), 10));
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    const auto label = [this](const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    form->addWidget(label("用户名"), 0, 0);
    form->addWidget(user_, 0, 1);
    form->addWidget(label("密码"), 1, 0);
    form->addWidget(password_, 1, 1);
    form->addWidget(label("服务器"), 2, 0);
    form->addWidget(servers_, 2, 1);
    form->addWidget(simulated_, 3, 1);
    form->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(retest_);
    buttons->addStretch();
    buttons->addWidget(login_);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 16);
    body->setSpacing(10);
    body->addLayout(form);
    body->addWidget(status_);
    body->addWidget(progress_);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TitleBand(caption, this));
    layout->addLayout(body);
    status_->setMinimumHeight(20);
    status_->setWordWrap(true);
    setFixedSize(380, 300);
}

// On the dialog's own thread the work runs at once; from any other thread it is queued to the
// dialog's event loop, so the callers' lambdas capture their arguments by value.
template <typename Work>
void LoginDialog::onGuiThread(Work work) {
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, work, Qt::QueuedConnection);
}

void LoginDialog::submit() {
    // One login at a time: the button comes back when the login fails or the controls return.
    if (!callbacks_.submit || !login_->isEnabled()) return;
    // Turned off before the callback runs, so a second Enter or click during the call returns at
    // the check above.
    login_->setEnabled(false);
    // The simulated switch overrides the chosen server: the index sent is net::kSimulatedLine,
    // else the combo's index, which is -1 when no lines are listed.
    const int line = simulated_->isChecked() ? net::kSimulatedLine : servers_->currentIndex();
    // The password goes on once; neither the field nor this copy keeps it (a failed login asks
    // for it again).
    std::string password = platform::toGbk(password_->text());
    platform::forgetText(*password_);
    callbacks_.submit(platform::toGbk(user_->text()), password, line);
    // Wiped after the callback returns; the callback gets it by const reference, so any copy it
    // needs is its own.
    common::wipe(password);
}

// Fills the form and goes through submit, so the same enabled check and wiping apply; main
// schedules this 1.5 s after the window is shown when the environment supplies credentials.
void LoginDialog::submitWith(const QString& user, const QString& password, bool simulated) {
    user_->setText(user);
    password_->setText(password);
    simulated_->setChecked(simulated);
    submit();
}

// Only stored; it takes effect the next time setServerLines runs.
void LoginDialog::setPreferredLine(const std::string& name) {
    onGuiThread([this, name] { preferredLine_ = name; });
}

void LoginDialog::setServerLines(const std::vector<std::string>& names) {
    onGuiThread([this, names] {
        // No change signals reach listeners while the list is cleared and refilled.
        const QSignalBlocker quiet(servers_);
        servers_->clear();
        int select = 0;
        for (const std::string& name : names) {
            // The last name equal to the preferred one wins. With no match the first line is
            // selected, and an empty list selects nothing (-1): names {A, B} with B preferred
            // select index 1.
            if (name == preferredLine_) select = servers_->count();
            servers_->addItem(platform::fromGbk(name));
        }
        servers_->setCurrentIndex(names.empty() ? -1 : select);
    });
}

void LoginDialog::setBusy(bool busy) {
    onGuiThread([this, busy] {
        // Busy only ever turns the login button off; ending busy leaves it alone for
        // setControlsEnabled to restore.
        if (busy) login_->setEnabled(false);
        retest_->setEnabled(!busy);
        progress_->setRange(0, busy ? 0 : 100);
    });
}

void LoginDialog::setProgress(int percent) {
    onGuiThread([this, percent] {
        // A determinate range comes first, so a percentage also stops a busy indicator.
        progress_->setRange(0, 100);
        progress_->setValue(percent);
    });
}

// While the controls are off something runs (a speed test, a login): the bar moves on its own.
void LoginDialog::setControlsEnabled(bool enabled) {
    onGuiThread([this, enabled] {
        // The check button is not in this list; setBusy alone switches it.
        for (QWidget* w :
             std::initializer_list<QWidget*>{user_, password_, servers_, simulated_, login_})
            w->setEnabled(enabled);
        // Disabled controls get the moving bar, and enabling resets it to an empty still bar.
        progress_->setRange(0, enabled ? 100 : 0);
        if (enabled) progress_->setValue(0);
        // The fields were off meanwhile and lost the caret: it comes back where typing starts.
        if (enabled && focusWidget() != user_ && focusWidget() != password_) focusFirstField();
    });
}

void LoginDialog::showStatus(const std::string& text) {
    // fromStdString reads the text as UTF-8, unlike the GBK conversions used for user and line
    // names.
    onGuiThread([this, text] { setStatus(QString::fromStdString(text), kInformationColour); });
}

void LoginDialog::showFailure(const std::string& text) {
    onGuiThread([this, text] { setStatus(QString::fromStdString(text), kFailureColour); });
}

void LoginDialog::setStatus(const QString& text, const QColor& colour) {
    status_->setText(text);
    // Kept here so that statusColour can report the colour without parsing the style sheet.
    statusColour_ = colour;
    // The label's own style sheet overrides the dialog's QLabel colour rule.
    status_->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
}

QColor LoginDialog::statusColour() const {
    return statusColour_;
}

void LoginDialog::loginOver() {
    onGuiThread([this] {
        progress_->setRange(0, 100);
        progress_->setValue(100);
        // accept() closes the dialog and ends its exec() with the Accepted result.
        accept();
    });
}

// Has no effect in this dialog.
void LoginDialog::controlsRestored() {}

QString LoginDialog::statusText() const {
    return status_->text();
}

int LoginDialog::progressValue() const {
    // -1 while the bar is a busy indicator (maximum 0), otherwise the current percentage.
    return progress_->maximum() == 0 ? -1 : progress_->value();
}
