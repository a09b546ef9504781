#pragma once

#include "platform/gui/MsgWindow.h"
#include "plugins/candles/core/ChartLayout.h"
#include "plugins/candles/core/ChartModel.h"
#include "plugins/candles/core/ChartWorker.h"

#include <QImage>

#include <array>
#include <atomic>
#include <mutex>

// The candlestick chart window: price, volume and MACD panes, each rendered once per change on a
// worker thread at 22 image pixels per bar and stretched into a cached image; painting only
// combines the caches with axes, texts and the cross-hair. Messages are those of the exports
// (1035 to 1047), the title buttons (1026 to 1031) and the renderers (1042 to 1044).
class CKChartDlg : public platform::MsgWindow {
  public:
    enum Pane { PricePane = 0, VolumePane = 1, MacdPane = 2 };
    // Widest pane image drawn at 22 pixels per bar; beyond it a pane is drawn at screen scale with
    // the bars of each pixel column aggregated.
    static constexpr int kMaxSlotImageWidth = 16384;

    explicit CKChartDlg(QWidget* parent = nullptr);
    ~CKChartDlg() override;

    // For hosts and tests.
    bool busy() const { return loading_ || folding_; }
    int paneMode() const { return mode_; }
    QRect paneRect(Pane pane) const { return panes_[pane]; }
    int precision() const { return precision_; }
    candles::ChartModel modelCopy() const;
    // True once every pane's image has been taken over (nothing is being rendered or loaded).
    bool idle() const;

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    struct PaneState {
        QImage cache;
        std::atomic<int> rendering{0};
        std::atomic<bool> pending{false};
        bool again = false;  // asked to render while rendering: render once more when done
        int start = 0, end = 0;
        bool linesShown = true;
        bool linesSelected = false;
    };

    void markPanesPending();
    bool paneShown(Pane pane) const;
    void addPacket(StockTradePacket* packet);
    void addData(StockTradeNode* node);
    void startRenderers();
    void startRenderer(Pane pane);
    void render(Pane pane);
    void takeImage(Pane pane, QImage* image);
    void layout();
    void runAction(int action, bool layoutVariant = false);
    void notify(int index, bool post = false, platform::WParam w = 0);
    bool anyRendering() const;
    void titleButton(int button);
    void movePointerToCursor();
    candles::ChartLayout geometry() const;
    void paintSelection(QPainter& p) const;
    double unitScale() const;
    int barAt(int x) const;
    int areaAt(const QPoint& p) const;

    void paintFrame(QPainter& p) const;
    void paintTitle(QPainter& p);
    void paintPriceAxis(QPainter& p, const candles::WindowRanges& r, int highest, int lowest);
    void paintVolumeAxis(QPainter& p, const candles::WindowRanges& r);
    void paintMacdAxis(QPainter& p, const candles::WindowRanges& r);
    void paintMarkers(QPainter& p, const candles::WindowRanges& r, int highest, int lowest);
    void paintTimeAxis(QPainter& p);
    void paintCursor(QPainter& p);
    void paintLegends(QPainter& p);
    void paintTitleButtons(QPainter& p);
    QString price(double value) const;

    mutable std::mutex chart_;  // the series and the window
    candles::ChartModel model_;
    std::atomic<bool> loading_{false}, folding_{false};
    std::atomic<int> queued_{0};  // loads and folds posted to their workers and not yet applied
    std::array<unsigned, 8> notifications_{};
    platform::MessageSink* host_ = nullptr;
    int precision_ = 5;
    std::mutex titleMutex_;
    ChartTitleInfo title_;
    std::atomic<int> pendingAction_{candles::kNoAction};
    std::atomic<int> mode_{0};
    std::array<QRect, 3> panes_;
    std::array<PaneState, 3> paneStates_;
    // One long-lived worker per kind of work; stopped only in the destructor.
    candles::ChartWorker loader_, folder_;
    std::array<candles::ChartWorker, 3> renderers_;

    QPoint mouse_;
    int hoveredButton_ = -1;
    bool selecting_ = false;
    QPoint selectFrom_, selectTo_;
    bool panning_ = false;
    int panFromX_ = 0, panStart_ = 0, panEnd_ = 0;
};
