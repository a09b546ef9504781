#pragma once

#include "client/ui/ChartPaneDlg.h"
#include "client/ui/core/PacketHandOff.h"
#include "plugins/candles/core/ChartRecords.h"

#include <QTimer>

// The candlestick pane: Candlix at the left, the depth panel at the right. It tells the main
// window when more history is wanted (11109) and when the chart has loaded a packet (1032, with
// its period), and remembers which contract's packet that was, so that live updates of another
// contract never reach these bars.
class CKLineDlg : public ChartPaneDlg {
  public:
    static constexpr unsigned kMoreHistory = 1031, kPacketLoaded = 1032;

    CKLineDlg(platform::MessageSink& mainWindow, QWidget* parent);

    // Takes the packet (and frees it) and hands its bars to the chart as soon as it takes them.
    void addPacket(StockTradePacket* packet, int precision);
    void addData(StockTradeNode* node);
    void setTitle(const ChartTitleInfo& title);
    void zoom(int direction);  // 1 in, 2 out
    // The code of the last packet the chart has finished loading ("" until then).
    const std::string& loadedCode() const { return loadedCode_; }
    bool titleSent() const { return titleSent_; }
    void setTitleSent(bool sent) { titleSent_ = sent; }

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    bool chartKey(int keyCode) override;
    bool consumes(int keyCode) const override;

  private:
    void handOver();

    ui::PacketHandOff handOff_;
    QTimer handOffTimer_;
    std::string loadedCode_;
    bool titleSent_ = false;
};
