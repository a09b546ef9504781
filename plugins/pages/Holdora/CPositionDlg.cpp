/*
 * Builds the positions page on the shared list page base and adds a side tab at the left. A click
 * on the tab sends its caption to the host, and the host sets the tab's enabled and highlighted
 * flags by message. pageMessage here takes only the button state message.
 */
#include "plugins/pages/Holdora/CPositionDlg.h"

#include "plugins/pages/Holdora/Holdora.h"
#include "plugins/pages/core/DeskChannel.h"
#include "widgets/CLayerButton.h"
#include "widgets/CListCtrlEx.h"

#include "platform/gui/QtText.h"

using pages::ColourRule;

CPositionDlg::CPositionDlg(QWidget* parent, platform::MessageSink* host)
    : CListPageDlg(parent, host,
                   {{{"名称", 100},
                     {"代码", 100},
                     {"方向", 100, ColourRule::BuySell},
                     {"持仓", 100},
                     {"持仓均价", 100},
                     {"浮动盈亏", 100, ColourRule::Profit},
                     {"货币", 100}},
                    desk::kPositionRows,
                    desk::kPositionSelected,
                    "PositionFile",
                    "Position files(*.txt)|*.txt|All files(*.*)|*.*||"}),
      tab_(QStringLiteral("持仓"), this) {
    tab_.apply(0x404040, 0xC0C0C0, 0xDCE4E4, 0xDCE4E4);
    connect(tab_.button, &QAbstractButton::clicked, this,
            [this] { tellHost(desk::kPositionCommand, platform::toGbk(tab_.caption)); });
}

void CPositionDlg::layoutControls() {
    const int w = width(), h = height();
    // The side tab runs the full height less 5 pixels at the top and bottom, and the list starts
    // at x = 35 to leave it room.
    tab_.button->setGeometry(5, 5, 25, std::max(0, h - 10));
    // The export follows the right edge from a width of 466 on. At that width it sits at 411, one
    // right of its narrow spot at 410, so it never jumps leftward.
    exportButton().setGeometry(w >= 466 ? w - 55 : 410, 5, 50, 18);
    list().setGeometry(35, 30, std::max(0, w - 35), std::max(0, h - 30));
}

platform::LResult CPositionDlg::pageMessage(unsigned message, platform::WParam w,
                                            platform::LParam) {
    // Any other message, or one without a record, is ignored and answered with 0.
    if (message != desk::kPositionButtons || w == 0) return 0;
    const auto& state = *reinterpret_cast<const PageButtonState*>(w);
    // The record's caption is GBK and is decoded before the compare. A state for another caption
    // changes no flag, but the tab's look is re-applied anyway.
    if (platform::fromGbk(state.caption) == tab_.caption) {
        tab_.enabled = state.enabled != 0;
        tab_.highlighted = state.highlighted != 0;
    }
    tab_.apply(0x404040, 0xC0C0C0, 0xDCE4E4, 0xDCE4E4);
    return 0;
}

QWidget* Dll_ShowPositionDlg(QWidget* parent, platform::MessageSink* host) {
    auto* page = new CPositionDlg(parent, host);  // owned by its parent window
    page->show();
    return page;
}
