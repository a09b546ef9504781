/*
 * Builds the modal about box: a 48-pixel red square with a white "V" beside the name, version and
 * markets, and a default button below that accepts the dialog. Every child is parented to the
 * dialog and goes with it.
 */
#include "client/ui/CAboutDlg.h"

#include "platform/gui/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent, const QString& version) : QDialog(parent) {
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("关于 Velmora"));
    setModal(true);
    auto* mark = new QLabel(QStringLiteral("V"), this);
    mark->setFixedSize(48, 48);
    mark->setAlignment(Qt::AlignCenter);
    mark->setFont(platform::desktopFont(QStringLiteral("Arial"), -30, true));
    mark->setStyleSheet(QStringLiteral("background: rgb(215, 4, 4); color: white;"));
    // An empty version, as when UpdateList.ini has no Version entry, reads "未知" rather than
    // leaving the line blank.
    auto* text = new QLabel(QStringLiteral("Velmora 行情交易客户端\n版本 %1\n\n"
                                           "原油、黄金、白银、美股、外汇的行情与交易")
                                .arg(version.isEmpty() ? QStringLiteral("未知") : version),
                            this);
    text->setObjectName(QStringLiteral("text"));
    text->setFont(platform::desktopFont(QStringLiteral("宋体"), 10));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    // As the default button it also answers Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* top = new QHBoxLayout;
    top->addWidget(mark, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addWidget(text);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(ok, 0, Qt::AlignRight);
}
