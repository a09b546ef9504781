/*
 * Trading desk window: a function tree, a 30-pixel header band with greeting, funds, a link and
 * hide/float buttons, and child pages. Page plug-ins create the child pages, and an order entry
 * page is loaded at run time. Choosing a tree node sets node_, and relayout rebuilds DeskLayout
 * from the size, node and fold flag, then places and shows the pages. onMessage routes host
 * messages by id to the page that owns them, or updates the header. Events the desk reports go to
 * the host as the address of messageText_, a member reused for each send.
 */
#include "plugins/desk/CBusinessPlatformDlg.h"

#include "extern/orderentry/Entora.h"
#include "platform/Folders.h"
#include "platform/gui/BackBuffer.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtText.h"
#include "plugins/desk/Desktra.h"
#include "plugins/pages/Condora/Condora.h"
#include "plugins/pages/Fillora/Fillora.h"
#include "plugins/pages/Holdora/Holdora.h"
#include "plugins/pages/Keyora/Keyora.h"
#include "plugins/pages/Ordora/Ordora.h"
#include "plugins/pages/Seekra/Seekra.h"
#include "plugins/pages/common/PageLook.h"
#include "plugins/pages/core/DeskChannel.h"
#include "widgets/CTreeCtrlEx.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLibrary>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QUrl>

namespace {

// Links a tree caption to its desk node id; chooseNode matches on the caption text.
struct TreeNode {
    int id;
    const char* text;
    QColor icon;
};
// The function tree; F1 to F5 choose the first five.
const TreeNode kNodes[] = {{desk::kTradeNode, "交易", QColor(200, 60, 60)},
                           {desk::kOrdersNode, "当日委托", QColor(60, 120, 200)},
                           {desk::kTradesNode, "当日成交", QColor(60, 160, 90)},
                           {desk::kPositionsNode, "持仓", QColor(200, 140, 40)},
                           {desk::kQueriesNode, "查询", QColor(120, 90, 180)},
                           {desk::kPasswordNode, "修改密码", QColor(110, 110, 110)}};

// Side in pixels of each of the two square header buttons at the top right.
constexpr int kButtonSize = 26;
// Drawn and opened only while header_.linkOn is nonzero.
const char* const kLinkAddress = "http://127.0.0.1:8090/";

// A 16x16 pixmap at the application's device pixel ratio, cleared to transparent, with a rounded
// square in the node's colour.
QIcon nodeIcon(const QColor& colour) {
    QPixmap pixmap = QPixmap::fromImage(platform::imageAtRatio(
        QSize(16, 16), qApp->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 2, 12, 12, 3, 3);
    return QIcon(pixmap);
}

QRect rectOf(const desk::Zone& z) {
    // Negative sizes clamp to 0, so a zone the layout collapses gives an empty rectangle.
    return QRect(z.left, z.top, std::max(0, z.width()), std::max(0, z.height()));
}

}  // namespace

CBusinessPlatformDlg::CBusinessPlatformDlg(QWidget* parent, platform::MessageSink* host,
                                           const std::string& orderEntryLibrary)
    : platform::MsgWindow(parent), host_(host), tree_(new CTreeCtrlEx(this)) {
    // Placeholder header texts, stored as GBK like those a kHeaderInfo record carries.
    header_.greeting = platform::toGbk(QStringLiteral("XXX，你好！"));
    header_.funds = platform::toGbk(QStringLiteral("可用资金：100.97"));
    header_.third = platform::toGbk(QStringLiteral("T+0次数:0"));
    // The link is shown in place of funds and counter until the host sends a header record.
    header_.linkOn = 1;
    // Move events then arrive with no button pressed, which the tooltips and the link cursor need.
    setMouseTracking(true);
    buildTree();
    // An empty path falls back to libEntora.so in the running program's folder.
    createPages(orderEntryLibrary.empty() ? platform::runningProgramFolder() + "libEntora.so"
                                          : orderEntryLibrary);
    // Both the tree and the pages must exist before this first placement.
    relayout();
}

void CBusinessPlatformDlg::buildTree() {
    tree_->setFont(pagelook::pageFont());
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setBorder(1, pagelook::kFrameColour);
    // Items are added in kNodes order, so topLevelItem(i) is kNodes[i]; the F-key handling relies
    // on that.
    for (const TreeNode& node : kNodes) {
        auto* item = new QTreeWidgetItem(tree_, {QString::fromUtf8(node.text)});
        item->setIcon(0, nodeIcon(node.icon));
    }
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                if (item != nullptr) chooseNode(item->text(0));
            });
}

// The order entry page lies outside the system: it is loaded from the program folder, and the
// desk starts without it when it cannot be.
void CBusinessPlatformDlg::loadOrderEntry(const std::string& path) {
    QLibrary library(QString::fromStdString(path));
    using Show = QWidget* (*)(QWidget*, platform::MessageSink*, platform::MessageSink*);
    // resolve gives null when the library or the symbol cannot be found, and the fallback below is
    // used.
    const auto show = reinterpret_cast<Show>(library.resolve("Dll_ShowOrderDlg"));
    if (show != nullptr) {
        // The page receives this desk as its first sink and the host as its second.
        pages_[desk::kEntryPage] = show(this, this, host_);
        if (pages_[desk::kEntryPage]) return;
    }
    // Reached when the symbol is missing or it returned no page; the label takes the entry page's
    // zone.
    entryNotice_ = QStringLiteral("下单模块无法加载，暂不能下单");
    entryMissing_ = new QLabel(entryNotice_, this);
    entryMissing_->setWordWrap(true);
    entryMissing_->setAlignment(Qt::AlignCenter);
    entryMissing_->setFont(pagelook::pageFont());
    entryMissing_->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0); background: white"));
}

void CBusinessPlatformDlg::createPages(const std::string& orderEntryLibrary) {
    loadOrderEntry(orderEntryLibrary);
    // Any slot left null is skipped by relayout and answered with 0 by toPage.
    pages_[desk::kPositionsPage] = Dll_ShowPositionDlg(this, host_);
    pages_[desk::kOrdersPage] = Dll_ShowDayCommissionDlg(this, host_);
    pages_[desk::kTradesPage] = CallFillora(this, host_);
    pages_[desk::kConditionalPage] = Dll_ShowConditionListDlg(this, host_);
    pages_[desk::kQueriesPage] = Dll_ShowFindDlg(this, host_);
    pages_[desk::kPasswordPage] = Dll_ShowPassWordDlg(this, host_);
}

void CBusinessPlatformDlg::relayout() {
    // The previous layout is passed in. Pages are shown or hidden only when the result's changed
    // flag is set; otherwise they are only moved.
    layout_ = desk::DeskLayout::of(width(), height(), node_, folded_, layout_);
    tree_->setGeometry(rectOf(layout_.tree));
    for (int i = 0; i < desk::kPageCount; ++i) {
        QWidget* page = pages_[static_cast<std::size_t>(i)].data();
        // With no order entry page, the notice label is placed in its zone.
        QWidget* shown = page != nullptr ? page : (i == desk::kEntryPage ? entryMissing_ : nullptr);
        if (shown == nullptr) continue;
        shown->setGeometry(rectOf(layout_.pages[static_cast<std::size_t>(i)]));
        if (layout_.changed) shown->setVisible(layout_.shown[static_cast<std::size_t>(i)]);
    }
    // The float button sits at the far right and the hide button just left of it, 2 pixels down.
    // For example, width 800 gives x 774 and x 748.
    floatRect_ = QRect(width() - kButtonSize, 2, kButtonSize, kButtonSize);
    hideRect_ = QRect(width() - 2 * kButtonSize, 2, kButtonSize, kButtonSize);
    // Only the header band is repainted; the children paint themselves.
    update(0, 0, width(), 30);
}

void CBusinessPlatformDlg::chooseNode(const QString& text) {
    // A caption matching no node leaves node_ as it was.
    for (const TreeNode& node : kNodes)
        if (text == QString::fromUtf8(node.text)) node_ = node.id;
    if (node_ == desk::kPasswordNode) {
        // A default notice sent on every entry to the password page clears it. Its address is
        // valid only during the send.
        const PageNotice cleared;
        toPage(desk::kPasswordPage, desk::kPasswordNotice,
               reinterpret_cast<platform::WParam>(&cleared), 0);
    }
    relayout();
    // Kept in a member, not a local, so the address the host receives points at live storage.
    messageText_ = platform::toGbk(text);
    // With no host, the choice only changes the layout.
    if (host_ != nullptr)
        host_->send(desk::kNodeSelected, reinterpret_cast<platform::WParam>(&messageText_), 0);
}

void CBusinessPlatformDlg::command(const char* caption) {
    // Same route as chooseNode, under kDeskCommand; a later send overwrites the text.
    messageText_ = platform::toGbk(QString::fromUtf8(caption));
    if (host_ != nullptr)
        host_->send(desk::kDeskCommand, reinterpret_cast<platform::WParam>(&messageText_), 0);
}

platform::LResult CBusinessPlatformDlg::toPage(desk::Page page, unsigned message,
                                               platform::WParam w, platform::LParam l) {
    auto* window = dynamic_cast<platform::MsgWindow*>(pages_[page].data());
    // A missing page, or one that is not a MsgWindow, answers 0.
    return window != nullptr ? window->send(message, w, l) : 0;
}

platform::LResult CBusinessPlatformDlg::onMessage(unsigned message, platform::WParam w,
                                                  platform::LParam l) {
    switch (message) {
        case desk::kHeaderInfo:
            // A zero wParam keeps the old header but still repaints the band.
            if (w != 0) header_ = *reinterpret_cast<const DeskHeaderInfo*>(w);
            update(0, 0, width(), 30);
            return 0;
        case desk::kOrderEntry:
        case desk::kOrderEntryDone:
        case desk::kOrderEntrySide:
            return toPage(desk::kEntryPage, message, w, l);
        case desk::kPositionRows:
        case desk::kPositionButtons:
            return toPage(desk::kPositionsPage, message, w, l);
        case desk::kOrdersRows:
        case desk::kOrdersButtons:
            return toPage(desk::kOrdersPage, message, w, l);
        case desk::kTradesRows:
            return toPage(desk::kTradesPage, message, w, l);
        case desk::kQueryFundsText:
        case desk::kQueryFundsNotice:
        case desk::kQueryDetailText:
        case desk::kQueryDetailNotice:
        case desk::kQueryHistoryText:
        case desk::kQueryHistoryNotice:
            return toPage(desk::kQueriesPage, message, w, l);
        case desk::kPasswordNotice:
            return toPage(desk::kPasswordPage, message, w, l);
        case desk::kRelay: {
            const auto* record = reinterpret_cast<const platform::MessageRecord*>(w);
            // F1 to F5 (key codes 112 to 116) choose the first five nodes while the tree has
            // the keyboard focus.
            if (record != nullptr && record->message == platform::kKeyDownMessage &&
                tree_->hasFocus() && record->wParam >= 112 && record->wParam <= 116)
                tree_->setCurrentItem(tree_->topLevelItem(static_cast<int>(record->wParam - 112)));
            return 0;
        }
        case desk::kOrderPanelFold:
            // Any nonzero wParam folds the order panel; the layout is rebuilt at once.
            folded_ = w != 0;
            relayout();
            return 0;
        // Unknown messages are answered with 0.
        default:
            return 0;
    }
}

void CBusinessPlatformDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The band colour comes from the last header record.
    p.fillRect(QRect(0, 0, width(), 30), platform::toQColor(header_.headerColour));
    const QFont regular = platform::desktopFont(QStringLiteral("宋体"), -12, false);
    const QFont bold = platform::desktopFont(QStringLiteral("宋体"), -12, true);
    const auto width = [](const QFont& font, const std::string& value) {
        return QFontMetrics(font).horizontalAdvance(platform::fromGbk(value));
    };
    // Column positions follow from the measured widths of the greeting and funds texts.
    const auto columns =
        desk::headerTextColumns(width(regular, header_.greeting), width(bold, header_.funds));
    const auto text = [&](int x, const std::string& value, common::ColorRef colour,
                          const QFont& font) {
        p.setFont(font);
        p.setPen(platform::toQColor(colour));
        // Baseline at y 20, 8 pixels below the top plus the 12-pixel font.
        p.drawText(QPoint(x, 8 + 12), platform::fromGbk(value));
    };
    text(columns[0], header_.greeting, header_.greetingColour, regular);
    // The link replaces the funds and counter texts; it is never drawn with them.
    if (header_.linkOn != 0) {
        QFont link = platform::desktopFont(QStringLiteral("宋体"), -14, true);
        link.setUnderline(true);
        p.setFont(link);
        const QString address = QString::fromLatin1(kLinkAddress);
        const QRect box = p.fontMetrics().boundingRect(address);
        // linkRect_ is set only here, so the mouse handlers test the rectangle of the last paint;
        // before the first paint it is empty.
        linkRect_ = QRect(300, (30 - box.height()) / 2, box.width(), box.height());
        p.setPen(platform::toQColor(0xFF0000));
        p.drawText(linkRect_, Qt::AlignLeft | Qt::AlignVCenter, address);
    } else {
        text(columns[1], header_.funds, header_.fundsColour, bold);
        text(columns[2], header_.third, header_.thirdColour, bold);
    }
    // The "隐藏" and "浮动" buttons.
    p.setFont(pagelook::pageFont());
    // The hide button is drawn first, then the float button.
    for (const auto& [rect, caption] : {std::pair{hideRect_, QStringLiteral("隐")},
                                        std::pair{floatRect_, QStringLiteral("浮")}}) {
        p.setPen(QColor(0x7F, 0x9D, 0xB9));
        p.setBrush(QColor(0xF5, 0xF5, 0xEB));
        p.drawRect(rect.adjusted(2, 2, -3, -3));
        p.setPen(Qt::black);
        p.drawText(rect, Qt::AlignCenter, caption);
    }
}

void CBusinessPlatformDlg::resizeEvent(QResizeEvent*) {
    relayout();
}

void CBusinessPlatformDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Other buttons are ignored so the event passes on to the parent.
    if (event->button() != Qt::LeftButton) return event->ignore();
    if (hideRect_.contains(at)) return command("隐藏");
    if (floatRect_.contains(at)) return command("浮动");
    if (header_.linkOn != 0 && linkRect_.contains(at))
        return void(QDesktopServices::openUrl(QUrl(QString::fromLatin1(kLinkAddress))));
    event->ignore();  // the rest of the band is the host's (a floating panel is dragged by it)
}

// Over the hide and float images a tooltip names them (shown at once, kept while the mouse
// stays); over the link, while it is on, the cursor is the hand.
void CBusinessPlatformDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    // Passing the button's rectangle ties the tooltip to it; 65535 is the display time in
    // milliseconds.
    if (hideRect_.contains(at))
        QToolTip::showText(global, QStringLiteral("隐藏"), this, hideRect_, 65535);
    else if (floatRect_.contains(at))
        QToolTip::showText(global, QStringLiteral("浮动"), this, floatRect_, 65535);
    else
        QToolTip::hideText();
    if (header_.linkOn != 0 && linkRect_.contains(at))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // The base class still receives every move.
    platform::MsgWindow::mouseMoveEvent(event);
}

QWidget* Dll_ShowBusinessPlatformDlg(QWidget* parent, platform::MessageSink* host) {
    // Shown at once, and the window is returned to the host.
    auto* deskWindow = new CBusinessPlatformDlg(parent, host);  // owned by the host window
    deskWindow->show();
    return deskWindow;
}

void Dll_BusPlaPreTranslateMessage(QWidget* deskWindow, const platform::MessageRecord* message) {
    // A null record or a widget that is not a desk window is ignored; otherwise the record goes by
    // address as kRelay.
    if (auto* d = dynamic_cast<CBusinessPlatformDlg*>(deskWindow);
        d != nullptr && message != nullptr)
        d->send(desk::kRelay, reinterpret_cast<platform::WParam>(message), 0);
}
