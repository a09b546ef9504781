#pragma once

#include "client/ui/ChartPaneDlg.h"
#include "plugins/trend/core/TrendRecords.h"

#include <string>

// The intraday trend pane: Trendix at the left, the depth panel at the right.
class KTrendChartDlg : public ChartPaneDlg {
  public:
    KTrendChartDlg(platform::MessageSink& mainWindow, QWidget* parent);

    void setMarketTimes(const std::string& open, const std::string& close);
    void setPrecision(int precision);
    // Loads the day (the chart frees the packet); live prices of this code follow.
    void addPacket(TrendTradePacket* packet);
    void addLive(const TrendTradeNode& node);
    const std::string& loadedCode() const { return loadedCode_; }

  protected:
    bool chartKey(int keyCode) override;
    bool consumes(int keyCode) const override;

  private:
    std::string loadedCode_;
};
