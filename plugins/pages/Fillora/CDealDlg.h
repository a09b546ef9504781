#pragma once

#include "plugins/pages/common/CListPageDlg.h"

#include <array>

class CGuiRadioButton;

// Today's trades: the list ("买卖" coloured), the grouping radio buttons (only "成交明细" shown),
// "刷新" and the export. Every click of a radio button or "刷新" sends its caption (1574).
class CDealDlg : public CListPageDlg {
  public:
    CDealDlg(QWidget* parent, platform::MessageSink* host);

    CGuiRadioButton& grouping(int index) { return *groupings_[static_cast<std::size_t>(index)]; }
    CLayerButton& refreshButton() { return *refresh_; }

  protected:
    void layoutControls() override;

  private:
    std::array<CGuiRadioButton*, 3> groupings_{};
    CLayerButton* refresh_;
};
