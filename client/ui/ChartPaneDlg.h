#pragma once

#include "platform/gui/MsgWindow.h"
#include "plugins/depth/core/DepthRecords.h"

#include <QPointer>

class QLabel;

#include <string>

// What the two chart panes share: a chart plug-in window at the left and a depth panel 250 wide
// at the right (the title's full-screen button, 1027, hides and shows it), the depth panel's
// calls, and keys that go to the panel when it has the focus. The depth level buttons (1029,
// 1030) go on to the main window.
class ChartPaneDlg : public platform::MsgWindow {
  public:
    static constexpr int kDepthWidth = 250;
    static constexpr unsigned kToggleDepth = 1027, kOneLevel = 1029, kFiveLevels = 1030;

    ChartPaneDlg(platform::MessageSink& mainWindow, QWidget* parent);

    QWidget* chart() const { return chart_; }
    QWidget* depth() const { return depth_.data(); }
    bool depthHidden() const { return depthHidden_; }
    // The contract the pane shows.
    const std::string& code() const { return code_; }
    void setCode(const std::string& code) { code_ = code; }

    void setDepthMode(bool fiveLevels);
    void updateLevels(const DepthLevels& levels);
    void updateInfo(const DepthStockInfo& info);
    void addTick(const DepthTick& tick);
    // Another contract: the tick list and its selection start afresh.
    void clearTicks();
    void setDepthPrecision(int precision);
    // The link of the pane's contract is down (true) or live again.
    void setStale(bool stale);
    // A notice over the chart that its history could not be loaded (⟳ loads it again).
    void showHistoryFailed(bool failed);
    bool historyFailedShown() const;

  protected:
    // Creation steps after the chart exists: its place, then the depth panel with placeholders.
    void attachChart(QWidget* chart);
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A key for the chart; true when the pane consumes it.
    virtual bool chartKey(int keyCode) = 0;
    // Keys the pane consumes whoever has the focus.
    virtual bool consumes(int keyCode) const = 0;

    platform::MessageSink& main_;

  private:
    void layoutPane();

    QWidget* chart_ = nullptr;
    QPointer<QWidget> depth_;
    QLabel* failure_ = nullptr;
    bool depthHidden_ = false;
    std::string code_;
};

// A key of Qt as the desktop's key code (27 Escape, 37..40 arrows, 13 Enter), or 0.
