#pragma once

#include "platform/gui/MsgWindow.h"
#include "plugins/candles/core/ChartLayout.h"
#include "plugins/candles/core/ChartModel.h"
#include "plugins/candles/core/ChartRenderer.h"
#include "plugins/candles/core/ChartWorker.h"
#include "plugins/candles/core/LabelSpace.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

// The candlestick chart window: price, volume and MACD panes. The window thread owns the series:
// it folds live updates at once (those that come during a load wait for it and follow in order,
// none is dropped), and for every change it hands an immutable snapshot of the visible bars to
// one renderer thread, which draws the pane images without any lock; a load builds a new series
// on a loader thread from the packet alone. Only the window thread calls the host or shows a
// box; the workers post. Painting combines the pane images with axes, texts and the cross-hair.
// Messages are those of the exports (1035 to 1047), the title buttons (1026 to 1031) and the
// workers (1042 a render is done, 1048 a load is done).
class CKChartDlg : public platform::MsgWindow {
  public:
    enum Pane { PricePane = 0, VolumePane = 1, MacdPane = 2 };
    static constexpr int kMaxSlotImageWidth = candles::kMaxSlotImageWidth;
    // Live updates kept while a load runs; past this the oldest are given up (and counted).
    static constexpr std::size_t kMaxWaitingUpdates = 100000;

    explicit CKChartDlg(QWidget* parent = nullptr);
    ~CKChartDlg() override;

    // For hosts and tests (window thread).
    bool busy() const { return loading_; }
    int paneMode() const { return mode_; }
    bool linesSelected(Pane pane) const {
        return looks_[static_cast<std::size_t>(pane)].linesSelected;
    }
    QRect paneRect(Pane pane) const { return panes_[pane]; }
    const QImage& paneImage(Pane pane) const { return images_[pane]; }
    int precision() const { return precision_; }
    const candles::ChartModel& model() const { return model_; }
    const ChartTitleInfo& title() const { return title_; }
    const std::vector<ChartOrderMark>& ownMarks() const { return ownMarks_; }
    // Where the last paint put each text a trader reads over the panes: tags, axis labels, the
    // information box, the markers' values and the trader's own labels. None covers another.
    const std::vector<candles::Box>& labelBoxes() const { return labels_.boxes(); }
    // The right end of the title's texts at the last paint.
    int titleEnd() const { return titleEnd_; }
    // True when nothing is loading, waiting or rendering: the screen shows the series.
    bool idle() const;
    // Live updates given up since the start (only past kMaxWaitingUpdates during one load).
    std::size_t updatesGivenUp() const { return updatesGivenUp_; }
    // Renders run so far (for tests: a render that starts while ticks arrive).
    std::uint64_t rendersDone() const { return rendersDone_; }

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // A series built by the loader from one packet, with what the title takes from it.
    struct Loaded {
        candles::ChartModel model;
        candles::ChartModel::LoadResult result;
    };
    struct PaneLook {
        bool linesShown = true;
        bool linesSelected = false;
    };

    bool paneShown(Pane pane) const;
    void addPacket(StockTradePacket* packet);
    void takeLoaded();
    void addData(StockTradeNode* node);
    void requestRender();
    void startRender();
    void takeRendered();
    void layout();
    void runAction(int action);
    void notify(int index, bool post = false, platform::WParam w = 0);
    void titleButton(int button);
    void showRangeStatistics();
    void panTo(int x);
    void movePointerToCursor();
    candles::ChartLayout geometry() const;
    void paintSelection(QPainter& p) const;
    void orImage(QImage& frame, Pane pane, int cutRows) const;
    void selectLinesAt(int area, const QPoint& point);
    double unitScale() const;
    int barAt(int x) const;
    int areaAt(const QPoint& p) const;

    void paintFrame(QPainter& p) const;
    void paintTitle(QPainter& p);
    void paintPriceAxis(QPainter& p, const candles::WindowRanges& r, int highest, int lowest);
    void paintVolumeAxis(QPainter& p, const candles::WindowRanges& r);
    void paintMacdAxis(QPainter& p, const candles::WindowRanges& r);
    void paintRangeAxis(QPainter& p, const candles::WindowRanges& r);
    void paintMarkers(QPainter& p, const candles::WindowRanges& r, int highest, int lowest);
    void paintTimeAxis(QPainter& p);
    void paintCursor(QPainter& p);
    struct PriceTag {
        QRect box;
        QString text;
        QColor fill;
    };
    bool infoBoxShown() const { return model_.cursorOn() && model_.count() > 0; }
    std::vector<PriceTag> placePriceTags(const candles::WindowRanges& r);
    void paintOwnMarks(QPainter& p, const candles::WindowRanges& r);
    void paintEdgeMark(QPainter& p, const ChartOrderMark& mark, bool above, const QColor& colour);
    void paintTag(QPainter& p, const PriceTag& tag) const;
    void paintLegends(QPainter& p);
    void paintTitleButtons(QPainter& p);
    QString price(double value) const;

    candles::ChartModel model_;  // the window thread's alone
    bool loading_ = false;
    std::deque<std::unique_ptr<StockTradeNode>> waitingUpdates_;  // came during the load
    std::size_t updatesGivenUp_ = 0;
    std::array<unsigned, 8> notifications_{};
    platform::MessageSink* host_ = nullptr;
    int precision_ = 5;
    ChartTitleInfo title_;
    std::vector<ChartOrderMark> ownMarks_;
    int mode_ = 0;
    std::array<QRect, 3> panes_;
    std::array<PaneLook, 3> looks_{};
    std::array<QImage, 3> images_;  // the last rendered pane images
    std::uint64_t renderAsked_ = 0;
    std::uint64_t rendersDone_ = 0;
    bool rendering_ = false;
    bool renderAgain_ = false;  // asked while rendering: the next render starts when it ends
    // The workers' results, handed over under this lock and taken by the window thread.
    std::mutex results_;
    std::optional<Loaded> loaded_;
    std::optional<candles::ChartImages> rendered_;
    // One long-lived thread each; the destructor drops their queued jobs and joins them.
    candles::ChartWorker loader_, renderer_;

    candles::LabelSpace labels_;  // of the frame being painted
    int titleEnd_ = 0;
    QPoint mouse_;
    int hoveredButton_ = -1;
    bool selecting_ = false;
    QPoint selectFrom_, selectTo_;
    bool panning_ = false;
    int panFromX_ = 0, panStart_ = 0, panEnd_ = 0;
};
