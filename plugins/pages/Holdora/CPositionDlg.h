#pragma once

#include "plugins/pages/common/CListPageDlg.h"
#include "plugins/pages/common/SideTab.h"

// The positions page: the list of open positions ("方向" and "浮动盈亏" coloured), the side tab
// "持仓" whose state the host sets (1325) and whose click it hears (1374), and the export.
class CPositionDlg : public CListPageDlg {
  public:
    CPositionDlg(QWidget* parent, platform::MessageSink* host);
    SideTab& sideTab() { return tab_; }

  protected:
    void layoutControls() override;
    platform::LResult pageMessage(unsigned message, platform::WParam w,
                                  platform::LParam l) override;

  private:
    SideTab tab_;
};
