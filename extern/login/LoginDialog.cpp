#include "extern/login/LoginDialog.h"

#include "platform/gui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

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
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    servers_->setObjectName(QStringLiteral("servers"));
    simulated_->setObjectName(QStringLiteral("simulated"));
    status_->setObjectName(QStringLiteral("status"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名"), user_);
    form->addRow(QStringLiteral("密码"), password_);
    form->addRow(QStringLiteral("服务器"), servers_);
    form->addRow(QString(), simulated_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(status_);
    layout->addWidget(progress_);
    layout->addWidget(login_);
    layout->addWidget(retest_);
    resize(340, 260);
    connect(login_, &QPushButton::clicked, this, [this] { submit(); });
    connect(password_, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(retest_, &QPushButton::clicked, this, [this] {
        if (callbacks_.retest) callbacks_.retest();
    });
    connect(simulated_, &QCheckBox::toggled, this, [this](bool on) {
        if (callbacks_.accountKind) callbacks_.accountKind(on ? 0 : 1);
    });
}

template <typename Work>
void LoginDialog::onGuiThread(Work work) {
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, work, Qt::QueuedConnection);
}

void LoginDialog::submit() {
    if (!callbacks_.submit) return;
    const int line = simulated_->isChecked() ? net::kSimulatedLine : servers_->currentIndex();
    callbacks_.submit(platform::toGbk(user_->text()), platform::toGbk(password_->text()), line);
}

void LoginDialog::submitWith(const QString& user, const QString& password, bool simulated) {
    user_->setText(user);
    password_->setText(password);
    simulated_->setChecked(simulated);
    submit();
}

void LoginDialog::setServerLines(const std::vector<QString>& names) {
    servers_->clear();
    for (const QString& name : names) servers_->addItem(name);
}

void LoginDialog::setBusy(bool busy) {
    onGuiThread([this, busy] {
        login_->setEnabled(!busy);
        retest_->setEnabled(!busy);
    });
}

void LoginDialog::setProgress(int percent) {
    onGuiThread([this, percent] { progress_->setValue(percent); });
}

void LoginDialog::setControlsEnabled(bool enabled) {
    onGuiThread([this, enabled] {
        for (QWidget* w :
             std::initializer_list<QWidget*>{user_, password_, servers_, simulated_, login_})
            w->setEnabled(enabled);
    });
}

void LoginDialog::showStatus(const std::string& text) {
    onGuiThread([this, text] { status_->setText(QString::fromStdString(text)); });
}

void LoginDialog::loginOver() {
    onGuiThread([this] { accept(); });
}

void LoginDialog::controlsRestored() {}

QString LoginDialog::statusText() const {
    return status_->text();
}
