/*
 * Runs the order entry form as a message-driven window. The constructor builds and wires the
 * widgets and `resizeEvent` places them. `onMessage` takes the contract to follow (`kOrderEntry`),
 * the side to preset (`kOrderEntrySide`) and the host's answer (`kOrderEntryDone`). Enter or the
 * submit button runs `submit`, which checks the fields, fills `form_` and hands its address to the
 * host. `waiting_` ties these together: `submit` sets it and only `kOrderEntryDone` clears it, so
 * at most one action is outstanding and `form_` stays unchanged while the host may still read it.
 */
#include "extern/orderentry/COrderDlg.h"

#include "extern/orderentry/Entora.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtText.h"
#include "plugins/pages/common/PageLook.h"
#include "plugins/pages/core/DeskChannel.h"
#include "plugins/pages/core/OrderFormCheck.h"
#include "widgets/CLayerButton.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {

// Places a caption in the left column: x 10, width 60. The fields start at x 70 with the same y,
// so each caption sits beside its field. The label is parented to the dialog, which deletes it.
QLabel* caption(const QString& text, QWidget* parent, int y) {
    auto* label = new QLabel(text, parent);
    label->setFont(pagelook::pageFont());
    label->setGeometry(10, y, 60, 20);
    return label;
}

}  // namespace

COrderDlg::COrderDlg(QWidget* parent, platform::MessageSink* desk, platform::MessageSink* host)
    : platform::MsgWindow(parent),
      desk_(desk),
      host_(host),
      side_(new QComboBox(this)),
      priceType_(new QComboBox(this)),
      quantity_(new QLineEdit(this)),
      name_(new QLineEdit(this)),
      price_(new QLineEdit(this)),
      ask_(new QLabel(this)),
      bid_(new QLabel(this)),
      problem_(new QLabel(this)),
      notice_(new QLabel(this)),
      submit_(pagelook::pageButton(QStringLiteral("下单"), this)),
      fold_(pagelook::pageButton(QStringLiteral("<<"), this)) {
    // Index 0 is buy and index 1 is sell. `follow`, `submit` and `kOrderEntrySide` all rely on
    // this order.
    side_->addItems({QStringLiteral("买入"), QStringLiteral("卖出")});
    // Index 0 must stay market: the price field's enable rule and the market test in `submit` both
    // check for index 0.
    priceType_->addItems(
        {QStringLiteral("市价"), QStringLiteral("限价"), QStringLiteral("条件止损价")});
    name_->setReadOnly(true);
    name_->setText(QStringLiteral("---"));
    // Caps typed text at 16 characters before it reaches the quantity and price checks.
    for (QLineEdit* field : {quantity_, price_}) field->setMaxLength(16);
    caption(QStringLiteral("买卖:"), this, 10);
    caption(QStringLiteral("类型:"), this, 38);
    caption(QStringLiteral("合约:"), this, 66);
    caption(QStringLiteral("手数:"), this, 94);
    caption(QStringLiteral("价格:"), this, 122);
    // The list's type is spelled out because the pointers have different types and a bare brace
    // list could not be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{side_, priceType_, quantity_, name_, price_,
                                                      ask_, bid_, problem_, notice_})
        w->setFont(pagelook::pageFont());
    problem_->setStyleSheet(QStringLiteral("color: rgb(220, 0, 0)"));
    problem_->setWordWrap(true);
    notice_->setWordWrap(true);
    // The price field matters only for limit and stop orders.
    connect(priceType_, &QComboBox::currentIndexChanged, this,
            [this](int index) { price_->setEnabled(index != 0); });
    // The signal above was connected after the items were added, so it never fired for the initial
    // market item. The field is disabled here by hand to match.
    price_->setEnabled(false);
    connect(submit_, &QAbstractButton::clicked, this, [this] { submit(); });
    // Each click flips `folded_` and tells the desk 1 for folded and 0 for unfolded. The dialog's
    // own size is not changed here; `resizeEvent` hides the other children once the width is under
    // 100.
    connect(fold_, &QAbstractButton::clicked, this, [this] {
        folded_ = !folded_;
        fold_->setText(folded_ ? QStringLiteral(">>") : QStringLiteral("<<"));
        if (desk_ != nullptr) desk_->send(desk::kOrderPanelFold, folded_ ? 1 : 0, 0);
    });
}

QString COrderDlg::problem() const {
    return problem_->text();
}

QString COrderDlg::notice() const {
    return notice_->text();
}

QString COrderDlg::askText() const {
    return ask_->text();
}

void COrderDlg::showProblem(const QString& text, QWidget* beside) {
    problem_->setText(text);
    if (beside != nullptr) beside->setFocus();
}

// The contract followed and its live ask and bid. A quote of the same contract leaves what the
// trader types alone; another contract brings its own price (the ask for a buy, the bid for a
// sell), so that a price typed for one contract is never sent for another.
void COrderDlg::follow(const OrderEntryContract& contract) {
    // Only the code decides whether this is another contract. A new quote for the same code
    // refreshes the name, ask and bid but keeps the typed price.
    const bool changed = contract.code != contract_.code;
    contract_ = contract;
    // Example: buy side (index 0), new contract with ask "3520" puts "3520" in the price field. If
    // its quote is stale, the field is emptied so no earlier price remains.
    if (changed)
        price_->setText(
            contract.stale != 0
                ? QString()
                : platform::fromGbk(side_->currentIndex() == 0 ? contract.ask : contract.bid));
    // An empty name shows the same placeholder the constructor set.
    name_->setText(contract.name.empty() ? QStringLiteral("---")
                                         : platform::fromGbk(contract.name));
    // Prices of a link that is down are shown dimmed and said to be so.
    const QString note = contract.stale != 0 ? QStringLiteral(" (行情中断)") : QString();
    ask_->setText(QStringLiteral("卖价: ") + platform::fromGbk(contract.ask) + note);
    bid_->setText(QStringLiteral("买价: ") + platform::fromGbk(contract.bid) + note);
    const QString look =
        contract.stale != 0 ? QStringLiteral("color: rgb(150, 150, 150)") : QString();
    ask_->setStyleSheet(look);
    bid_->setStyleSheet(look);
}

void COrderDlg::submit() {
    // `waiting_` is set only at the send below and cleared only by `kOrderEntryDone`. A second
    // Enter in between is dropped without a message.
    if (waiting_) return;  // one action at a time
    // Clears the last attempt's message first, so only this attempt's problem shows.
    showProblem({}, nullptr);
    const bool market = priceType_->currentIndex() == 0;
    // The checks run on the same GBK bytes that go into the form.
    const std::string quantity = platform::toGbk(quantity_->text().trimmed());
    const std::string price = platform::toGbk(price_->text().trimmed());
    // Checks run in this order: contract, quantity, then the price for limit and stop orders or
    // the quote for market orders. The first failure is shown, and the quantity or price field
    // gets the focus when it is at fault.
    if (contract_.code.empty()) return showProblem(QStringLiteral("请先选择合约"), nullptr);
    if (const auto why = pages::quantityProblem(quantity))
        return showProblem(QString::fromStdString(*why), quantity_);
    if (!market) {
        if (const auto why = pages::priceProblem(price, contract_.precision))
            return showProblem(QString::fromStdString(*why), price_);
    } else if ((side_->currentIndex() == 0 ? contract_.ask : contract_.bid).empty()) {
        return showProblem(QStringLiteral("没有行情价格，无法市价下单"), nullptr);
    }
    // Whoever reads `form_` depends on this slot order: side, type, quantity, name, price (empty
    // for market), ask, bid. Keep it.
    form_.texts = {platform::toGbk(side_->currentText()),
                   platform::toGbk(priceType_->currentText()),
                   quantity,
                   contract_.name,
                   market ? std::string() : price,
                   contract_.ask,
                   contract_.bid};
    form_.code = contract_.code;
    // Nothing that could split a command field ever leaves the form.
    for (const std::string& text : form_.texts)
        if (pages::holdsSeparator(text))
            return showProblem(QStringLiteral("内容含有非法字符"), nullptr);
    // Set before the send, so the button is already off while the host handles the action.
    waiting_ = true;
    submit_->setEnabled(false);
    // The notice tells of this order from now on: the last one's must not show behind the boxes
    // of this one's checks.
    notice_->clear();
    if (host_ != nullptr)
        host_->send(desk::kOrderEntryEvent, reinterpret_cast<platform::WParam>(&form_), 0);
}

platform::LResult COrderDlg::onMessage(unsigned message, platform::WParam w, platform::LParam) {
    switch (message) {
        case desk::kOrderEntry:
            // `follow` copies the contract into `contract_`, so the pointer only has to be valid
            // for this call. A zero `w` is ignored.
            if (w != 0) follow(*reinterpret_cast<const OrderEntryContract*>(w));
            return 0;
        case desk::kOrderEntrySide:
            // Any nonzero `w` selects sell. The quantity is selected so the next keystrokes
            // replace it.
            side_->setCurrentIndex(w == 0 ? 0 : 1);
            quantity_->setFocus();
            quantity_->selectAll();
            return 0;
        // Always reopens the form, even when `w` is zero. In that case the notice stays as
        // `submit` cleared it.
        case desk::kOrderEntryDone: {
            waiting_ = false;
            submit_->setEnabled(true);
            if (w != 0) {
                const auto& notice = *reinterpret_cast<const PageNotice*>(w);
                notice_->setText(platform::fromGbk(notice.text));
                notice_->setStyleSheet(
                    QStringLiteral("color: %1").arg(platform::toQColor(notice.colour).name()));
            }
            return 0;
        }
        default:
            return 0;
    }
}

// Both the main Return key and the keypad Enter submit; every other key goes to the base window.
void COrderDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        submit();
        return;
    }
    platform::MsgWindow::keyPressEvent(event);
}

// Draws a white background and a one-pixel frame. The -1 adjustment keeps the right and bottom
// edges inside the widget.
void COrderDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(platform::toQColor(pagelook::kFrameColour));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void COrderDlg::resizeEvent(QResizeEvent*) {
    const int w = width();
    // Pins the fold button 28 pixels from the right edge, clamped at 0 for very narrow widths.
    fold_->setGeometry(std::max(0, w - 28), 5, 24, 18);
    const bool narrow = w < 100;  // folded: only the unfold button
    // Children are looked up on every resize, so each direct child follows the fold. Only `fold_`
    // stays visible, so the panel can still be unfolded.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != fold_) child->setVisible(!narrow);
    side_->setGeometry(70, 10, 120, 22);
    priceType_->setGeometry(70, 38, 120, 22);
    name_->setGeometry(70, 66, 120, 22);
    quantity_->setGeometry(70, 94, 120, 22);
    price_->setGeometry(70, 122, 120, 22);
    // Right-column widths are w - 205, clamped at 0. At width 400 the ask, bid and problem labels
    // are 195 wide.
    ask_->setGeometry(200, 66, std::max(0, w - 205), 20);
    bid_->setGeometry(200, 90, std::max(0, w - 205), 20);
    submit_->setGeometry(70, 156, 120, 24);
    problem_->setGeometry(200, 114, std::max(0, w - 205), 40);
    notice_->setGeometry(10, 190, std::max(0, w - 20), 40);
}

// The exported entry point. It creates the page, shows it at once and returns it to the caller,
// who does not own it.
QWidget* Dll_ShowOrderDlg(QWidget* desk, platform::MessageSink* deskSink,
                          platform::MessageSink* host) {
    auto* page = new COrderDlg(desk, deskSink, host);  // owned by the desk window
    page->show();
    return page;
}
