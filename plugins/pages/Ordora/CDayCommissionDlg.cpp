/*
 * Builds today's orders page on the shared list page base and adds cancel and cancel-all buttons
 * and two side tabs. Every click goes through command, which puts the caption, plus the model's
 * rows for cancel-all, into text_ and sends its address to the host. The host sets the enabled and
 * highlighted flags of all five buttons by caption through the button state message. applyFlags
 * then redraws them all from the stored flags.
 */
#include "plugins/pages/Ordora/CDayCommissionDlg.h"

#include "platform/gui/QtText.h"
#include "plugins/pages/Ordora/Ordora.h"
#include "plugins/pages/common/PageLook.h"
#include "widgets/CLayerButton.h"
#include "widgets/CListCtrlEx.h"

using pages::ColourRule;

CDayCommissionDlg::CDayCommissionDlg(QWidget* parent, platform::MessageSink* host)
    : CListPageDlg(parent, host,
                   {{{"委托时间", 130},
                     {"名称", 100},
                     {"代码", 100},
                     {"订单类型", 100},
                     {"买卖", 100, ColourRule::BuySell},
                     {"委托价格", 100},
                     {"委手", 100},
                     {"成手", 100},
                     {"状态", 100, ColourRule::OrderState},
                     {"手续费", 100},
                     {"成交均价", 100},
                     {"委托号", 100}},
                    desk::kOrdersRows,
                    desk::kOrdersSelected,
                    "EntrustFile",
                    "Entrust files(*.txt)|*.txt|All files(*.*)|*.*||"}),
      cancel_(pagelook::pageButton(QStringLiteral("撤单"), this)),
      cancelAll_(pagelook::pageButton(QStringLiteral("全部撤单"), this)),
      all_(QStringLiteral("全部"), this),
      cancellable_(QStringLiteral("可撤"), this) {
    connect(cancel_, &QAbstractButton::clicked, this, [this] { command(QStringLiteral("撤单")); });
    connect(cancelAll_, &QAbstractButton::clicked, this,
            [this] { command(QStringLiteral("全部撤单"), model().allRows()); });
    for (SideTab* tab : {&all_, &cancellable_})
        connect(tab->button, &QAbstractButton::clicked, this,
                [this, tab] { command(tab->caption); });
    applyFlags();
}

// The caption text and the rows text lie one behind the other; the host gets the first's address.
void CDayCommissionDlg::command(const QString& caption, std::string rows) {
    // text_ is a member, not a local, so the address handed to the host stays valid for the whole
    // send.
    text_.caption = platform::toGbk(caption);
    text_.rows = std::move(rows);
    if (host_ != nullptr)
        host_->send(desk::kOrdersCommand, reinterpret_cast<platform::WParam>(&text_), 0);
}

void CDayCommissionDlg::applyFlags() {
    CLayerButton* plain[3] = {cancel_, cancelAll_, &exportButton()};
    for (int i = 0; i < 3; ++i) {
        // Index 0 is 撤单, 1 is 全部撤单 and 2 is the export, the same order as buttons_ and the
        // captions pageMessage compares against.
        plain[i]->setEnabled(buttons_[i].enabled);
        // A button that is not highlighted shows grey text, whether it is enabled or not.
        plain[i]->setTextColour(buttons_[i].highlighted ? 0x000000 : 0xA0A0A0);
    }
    for (SideTab* tab : {&all_, &cancellable_}) tab->apply(0x404040, 0xA0A0A0, 0xDCE4E4, 0xEBF5F5);
}

void CDayCommissionDlg::layoutControls() {
    // d splits the height less 14 pixels between the two tabs. With h = 214, d = 100, so the first
    // tab spans y 5 to 105 and the second y 109 to 209, 5 pixels from the bottom.
    const int w = width(), h = height(), d = (h - 14) / 2;
    cancel_->setGeometry(35, 5, 50, 18);
    cancelAll_->setGeometry(90, 5, 70, 18);
    // At a width of 221 the export sits at 166, one right of its narrow spot at 165, which is just
    // past cancel-all's end at 160.
    exportButton().setGeometry(w > 220 ? w - 55 : 165, 5, 50, 18);
    all_.button->setGeometry(5, 5, 25, std::max(0, d));
    cancellable_.button->setGeometry(5, d + 9, 25, std::max(0, d));
    list().setGeometry(35, 30, std::max(0, w - 35), std::max(0, h - 30));
}

platform::LResult CDayCommissionDlg::pageMessage(unsigned message, platform::WParam w,
                                                 platform::LParam) {
    // Only button state records are taken. Everything else is answered with 0 and changes nothing.
    if (message != desk::kOrdersButtons || w == 0) return 0;
    const auto& state = *reinterpret_cast<const PageButtonState*>(w);
    const QString caption = platform::fromGbk(state.caption);
    const QString plain[3] = {QStringLiteral("撤单"), QStringLiteral("全部撤单"),
                              QStringLiteral("导出")};
    // The caption is matched against each button and each tab on its own, so a caption that
    // matches none changes no flag.
    for (int i = 0; i < 3; ++i)
        if (caption == plain[i]) buttons_[i] = {state.enabled != 0, state.highlighted != 0};
    for (SideTab* tab : {&all_, &cancellable_})
        if (caption == tab->caption) {
            tab->enabled = state.enabled != 0;
            tab->highlighted = state.highlighted != 0;
        }
    applyFlags();  // a caption that names no button still re-applies every flag
    return 0;
}

QWidget* Dll_ShowDayCommissionDlg(QWidget* parent, platform::MessageSink* host) {
    auto* page = new CDayCommissionDlg(parent, host);  // owned by its parent window
    page->show();
    return page;
}
