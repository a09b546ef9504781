#pragma once

#include "plugins/pages/common/CListPageDlg.h"
#include "plugins/pages/common/SideTab.h"
#include "plugins/pages/core/DeskChannel.h"

#include <array>

// Today's orders: the list ("买卖" and "状态" coloured), "撤单" and "全部撤单" (which sends every
// row), the side tabs "全部" and "可撤", all five buttons' states set by the host (1425).
class CDayCommissionDlg : public CListPageDlg {
  public:
    CDayCommissionDlg(QWidget* parent, platform::MessageSink* host);

    CLayerButton& cancelButton() { return *cancel_; }
    CLayerButton& cancelAllButton() { return *cancelAll_; }
    SideTab& allTab() { return all_; }
    SideTab& cancellableTab() { return cancellable_; }

  protected:
    void layoutControls() override;
    platform::LResult pageMessage(unsigned message, platform::WParam w,
                                  platform::LParam l) override;

  private:
    struct Flags {
        bool enabled = true;
        bool highlighted = true;
    };
    void command(const QString& caption, std::string rows = {});
    void applyFlags();

    CLayerButton* cancel_;
    CLayerButton* cancelAll_;
    SideTab all_;
    SideTab cancellable_;
    std::array<Flags, 3> buttons_{};  // 撤单, 全部撤单, 导出
    desk::OrdersMessageText text_;
};
