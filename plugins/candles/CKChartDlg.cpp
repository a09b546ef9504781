/*
 * A candlestick chart window driven by numbered messages. A packet of bars is loaded on loader_'s
 * worker and the panes are drawn to images on renderer_'s; each worker leaves its result under
 * results_ and posts kLoaded or kRendered, which onMessage turns into takeLoaded or takeRendered
 * on the window thread. Live bars fold into model_ at once, or wait in waitingUpdates_ while a
 * load runs. paintEvent draws frame, grid and texts on a back buffer with the pane images ORed in,
 * and labels_ keeps texts apart. Mouse and keys change the window, cursor, mode and line
 * selection, then render or repaint.
 */
#include "plugins/candles/CKChartDlg.h"

#include "plugins/candles/Candlix.h"
#include "plugins/candles/core/ChartLayout.h"
#include "plugins/candles/core/OrStretch.h"
#include "plugins/candles/core/RangeStatistics.h"

#include "common/Numbers.h"
#include "common/PriceText.h"
#include "platform/MessageBox.h"
#include "platform/gui/BackBuffer.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtText.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <span>

namespace {

using candles::ChartModel;
using candles::KLineItem;

const QColor kUp(255, 60, 57), kDown(0, 255, 255), kFall(0, 231, 0);
const QColor kText(231, 231, 231), kFrame(190, 20, 10), kGrid(132, 0, 0);
// selectLinesAt compares a clicked screen pixel with these exact values, so a line is hit only
// where it appears on screen in one of them.
const QColor kMa[5] = {{252, 252, 252}, {255, 255, 0}, {255, 0, 255}, {0, 255, 0}, {128, 128, 255}};
const QColor kVolumeMa[2] = {{253, 253, 253}, {237, 237, 0}};
const QColor kDiff(252, 252, 252), kDea(238, 238, 0);
const QColor kThreeLines[3] = {{252, 252, 252}, {255, 255, 0}, {255, 0, 255}};
const QColor kButton(127, 191, 255), kButtonHot(255, 150, 63);

// Title buttons 0..5 without a registered message send 1026..1031 to the chart itself.
enum TitleButtonMessage : unsigned {
    // Button b, from 0 to 5, maps to kShowButtonBase + b; notify and mousePressEvent rely on this
    // order.
    kShowButtonBase = 1026,
    kZoomButton = kShowButtonBase,
    kPeriodButton,
    kFullScreenButton,
    kMaxButton,
    kOneLevelButton,
    kFiveLevelsButton,
};
// The numbers the host sends, plus kRendered and kLoaded, which the workers post back to the
// window; onMessage dispatches on all of them.
constexpr unsigned kAddPacket = 1035, kSetHost = 1036, kRegister = 1037, kSetTitle = 1038,
                   kAddData = 1039;
constexpr unsigned kSetCursor = 1040, kUpdateDraw = 1041, kRendered = 1042, kSetPrecision = 1045;
constexpr unsigned kOperate = 1046, kKeyDown = 1047, kLoaded = 1048, kSetIndicator = 1049;
constexpr unsigned kSetOwnMarks = 1050;

double value(const std::string& text) {
    return common::leadingNumber(text);
}

struct LegendItem {
    int x;  // where the item starts when the one before leaves room
    QString text;
    QColor colour;
};

// Where a row's items start: each at its place, or right after the one before when that one is
// longer; with `packed`, each right after the one before. Returns the row's right end.
int layRow(const QFontMetrics& metrics, std::span<const LegendItem> items, bool packed,
           std::vector<int>& starts) {
    // Unpacked, with items at 2 and 132 and a first text 150 wide, the second starts at 2 + 150 +
    // 8 = 160. An empty text still gets a start, but it takes no room and leaves end unchanged.
    starts.clear();
    int freeFrom = 0, end = 0;
    for (const LegendItem& item : items) {
        const int x = packed ? freeFrom : std::max(item.x, freeFrom);
        const int width = metrics.horizontalAdvance(item.text);
        starts.push_back(x);
        end = item.text.isEmpty() ? end : x + width;
        // The gap after a text is 6 pixels when packed and 8 otherwise.
        freeFrom = item.text.isEmpty() ? freeFrom : x + width + (packed ? 6 : 8);
    }
    return end;
}

// One legend row at the places `layRow` gives. Returns its right end.
int drawLegendRow(QPainter& p, int top, std::span<const LegendItem> items, bool packed = false) {
    const QFontMetrics metrics(p.font());
    std::vector<int> starts;
    // Starts are measured with the painter's current font, so a font shrunk by the caller is both
    // measured and drawn.
    const int end = layRow(metrics, items, packed, starts);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int width = metrics.horizontalAdvance(items[i].text);
        p.setPen(items[i].colour);
        p.drawText(QRect(starts[i], top, width + 2, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   items[i].text);
    }
    return end;
}
// Lets callers pass a braced list; the list lives until the full call ends, so the span over it
// stays valid.
int drawLegendRow(QPainter& p, int top, std::initializer_list<LegendItem> items) {
    return drawLegendRow(p, top, std::span<const LegendItem>(items.begin(), items.size()));
}

// A label of the left axis, right-aligned in its 75-pixel box at height y, clear of the frame at
// the chart's edge: one wider than that (a seven-digit volume with its decimals) is drawn whole
// in a smaller size.
QRect axisLabelBox(int y) {
    // Spans x 4 to 75, ending five pixels left of the axis column's edge at x 80 that paintFrame
    // draws, and is 20 high, centred on y.
    return {4, y - 10, 71, 20};
}
void drawAxisLabel(QPainter& p, int y, const QString& text) {
    platform::drawTextFitted(p, axisLabelBox(y), Qt::AlignRight | Qt::AlignVCenter, text);
}

candles::Box boxOf(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}
QRect rectOf(const candles::Box& b) {
    return {b.left, b.top, b.width, b.height};
}

// The information box of the bar under the cross-hair, frame included.
const QRect kInfoBox(0, 45, 81, 336);

}  // namespace

// Mouse tracking delivers moves without a button held, which the cross-hair and the hot title
// buttons need. The opaque attribute is kept true because paintEvent covers every pixel with a
// full back buffer.
CKChartDlg::CKChartDlg(QWidget* parent) : platform::MsgWindow(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(300, 300);
    resize(800, 600);
}

// Work not yet started is dropped (a queued packet is freed with its job); nothing a worker still
// finishes reaches the host: its post goes to the closed channel.
CKChartDlg::~CKChartDlg() {
    channel()->close();
    loader_.cancel();
    renderer_.cancel();
}

// True only when no load or render runs or is due, and no update is waiting for a load.
bool CKChartDlg::idle() const {
    return !loading_ && !rendering_ && !renderAgain_ && waitingUpdates_.empty();
}

// Indexes 2 to 5 (title buttons) are shown by the chart itself only when it has no host; a host
// that did not register one is not told.
void CKChartDlg::notify(int index, bool post, platform::WParam w) {
    // notifications_ holds the host's message number for each index, as set by kRegister. Index 2
    // with no host makes the chart send itself 1028, kFullScreenButton.
    const unsigned message = notifications_[static_cast<size_t>(index)];
    if (index >= 2 && index <= 5 && host_ == nullptr) {
        this->send(kShowButtonBase + static_cast<unsigned>(index), 0, 0);
        return;
    }
    if (host_ == nullptr || (index <= 5 && message == 0)) return;
    if (post)
        host_->post(message, w, 0);
    else
        host_->send(message, w, 0);
}

// The panes the current mode shows, and so renders.
bool CKChartDlg::paneShown(Pane pane) const {
    // Mode 0 shows all three panes, mode 1 hides the lower indicator pane, and mode 2 hides the
    // volume pane.
    return !(mode_ == 1 && pane == MacdPane) && !(mode_ == 2 && pane == VolumePane);
}

// ---- loading and folding ---------------------------------------------------------------

void CKChartDlg::addPacket(StockTradePacket* packet) {
    if (packet == nullptr) return;
    // Ownership is taken before any check, so every return below still frees the packet through
    // freePacket.
    std::shared_ptr<StockTradePacket> owned(packet, freePacket);  // freed with its job
    // A packet that arrives during a load is dropped and freed, as is one without a code or a
    // name.
    if (loading_ || packet->code.empty() || packet->name.empty()) return;
    loading_ = true;
    // The job loads into a model of its own and never touches model_. It hands the result over
    // under results_ and wakes the window thread with kLoaded.
    loader_.post([this, owned] {
        Loaded loaded;
        loaded.result = loaded.model.load(*owned);
        {
            std::lock_guard lock(results_);
            loaded_ = std::move(loaded);
        }
        post(kLoaded, 0, 0);
    });
}

// The loaded series replaces the shown one; the updates that came meanwhile follow in order.
void CKChartDlg::takeLoaded() {
    std::optional<Loaded> loaded;
    {
        std::lock_guard lock(results_);
        // swap takes the result and leaves loaded_ empty, so a stray second kLoaded finds nothing
        // and returns.
        loaded.swap(loaded_);
    }
    if (!loaded) return;
    loading_ = false;
    // The indicator is the trader's choice, not the series': a new series shows the one chosen.
    const candles::Indicator indicator = model_.indicator();
    model_ = std::move(loaded->model);
    model_.setIndicator(indicator);
    // A new series starts in the all-panes mode, with no lines selected and no drag under way.
    mode_ = 0;
    for (PaneLook& look : looks_) look.linesSelected = false;
    selecting_ = panning_ = false;
    title_.texts[0] = model_.name() + "(" + model_.code() + ")";
    title_.texts[1] = model_.period();
    layout();  // the panes of the all-panes mode
    if (loaded->result.complete) {
        // Index 7 tells the host the series' period; an incomplete load shows an error box
        // instead.
        notify(7, false, static_cast<platform::WParam>(loaded->result.period));
    } else {
        platform::messageBox("Error:AddStockTradePacket 传入数据错误！溢出!");
    }
    // Updates that came during the load are folded in their arrival order, onto the new series.
    while (!waitingUpdates_.empty()) {
        model_.fold(*waitingUpdates_.front());
        waitingUpdates_.pop_front();
    }
    requestRender();
}

void CKChartDlg::addData(StockTradeNode* node) {
    if (node == nullptr) return;
    // Owned from here, so a rejected node is deleted on return.
    std::unique_ptr<StockTradeNode> owned(node);
    // One unacceptable price among the four drops the whole update.
    for (const std::string* text : {&node->high, &node->low, &node->open, &node->close})
        if (!ChartModel::acceptablePrice(*text)) return;
    if (loading_) {
        // The queue is capped at kMaxWaitingUpdates: a full queue takes a new update by losing its
        // oldest, which is counted in updatesGivenUp_.
        if (waitingUpdates_.size() == kMaxWaitingUpdates) {
            waitingUpdates_.pop_front();
            ++updatesGivenUp_;
        }
        waitingUpdates_.push_back(std::move(owned));
        return;
    }
    // A render is asked for only when fold reports a change.
    if (model_.fold(*node)) requestRender();
}

// ---- rendering ---------------------------------------------------------------------------

// One render runs at a time; asks that come meanwhile are met by one more render after it, from
// the series as it is then.
void CKChartDlg::requestRender() {
    // renderAsked_ counts every request and goes into the snapshot; takeRendered counts finished
    // renders in rendersDone_.
    ++renderAsked_;
    // While a render runs, asks collapse into renderAgain_: three asks during one render give one
    // more render, not three.
    if (rendering_) {
        renderAgain_ = true;
        return;
    }
    startRender();
}

void CKChartDlg::startRender() {
    rendering_ = true;
    // Cleared here, so any ask that arrives after this snapshot sets it again.
    renderAgain_ = false;
    std::array<candles::PaneView, 3> views;
    // Each pane's size, visibility, line look and device pixel ratio are captured now, on the
    // window thread, so the worker reads no widget state.
    for (int pane = 0; pane < 3; ++pane) {
        const auto at = static_cast<std::size_t>(pane);
        views[at] = {
            panes_[at].width(),    panes_[at].height(),      paneShown(static_cast<Pane>(pane)),
            looks_[at].linesShown, looks_[at].linesSelected, devicePixelRatioF()};
    }
    // The snapshot moves into the job, and the job renders from it alone. Like the loader, it
    // leaves the images under results_ and posts kRendered.
    renderer_.post([this, snapshot = candles::snapshotOf(model_, views, renderAsked_)] {
        candles::ChartImages images = candles::renderChart(snapshot);
        {
            std::lock_guard lock(results_);
            rendered_ = std::move(images);
        }
        post(kRendered, 0, 0);
    });
}

void CKChartDlg::takeRendered() {
    std::optional<candles::ChartImages> rendered;
    {
        std::lock_guard lock(results_);
        rendered.swap(rendered_);
    }
    if (!rendered) return;
    // rendering_ is cleared before a follow-up render can start.
    rendering_ = false;
    ++rendersDone_;
    for (std::size_t pane = 0; pane < 3; ++pane)
        if (!rendered->panes[pane].isNull()) images_[pane] = std::move(rendered->panes[pane]);
    // The asks that came during this render are met now, from the series as it is at this moment.
    if (renderAgain_) startRender();
    update();
}

// ---- layout, actions -------------------------------------------------------------------

candles::ChartLayout CKChartDlg::geometry() const {
    return candles::chartLayout(width(), height(), mode_);
}

void CKChartDlg::layout() {
    // Before the widget has a size nothing is laid out; resizeEvent calls this again once it has.
    if (width() <= 0 || height() <= 0) return;
    const candles::ChartLayout l = geometry();
    const auto rect = [](const candles::PaneBox& b) {
        return QRect(b.left, b.top, b.width, b.height);
    };
    panes_[PricePane] = rect(l.price);
    // A hidden pane keeps its old rectangle: mode 2 has no volume box and mode 1 has no lower box.
    if (mode_ != 2) panes_[VolumePane] = rect(l.volume);
    if (mode_ != 1) panes_[MacdPane] = rect(l.macd);
    model_.computeRanges();
    // Pane sizes go into the render snapshot, so a new layout needs a new render.
    requestRender();
}

void CKChartDlg::resizeEvent(QResizeEvent*) {
    layout();
}

double CKChartDlg::unitScale() const {
    // The model's scale for the price pane's current width; a bar's slot is kSlot times this in
    // pixels.
    return model_.scale(panes_[PricePane].width());
}

void CKChartDlg::runAction(int action) {
    // The action number goes to the model as a candles::Action. The result says whether anything
    // changed and whether older bars are wanted.
    const ChartModel::ActionResult result =
        model_.perform(static_cast<candles::Action>(action), unitScale());
    if (!result.performed) return;
    if (action == candles::kCursorLeft || action == candles::kCursorRight) movePointerToCursor();
    // Index 6 is posted to the host when the model wants history.
    if (result.wantsHistory) notify(6, true);
    requestRender();  // painted when the panes are rendered: axes and bars change together
}

// The mouse pointer goes to the cursor bar's close, so the cross-hair and the data box show it.
void CKChartDlg::movePointerToCursor() {
    if (model_.count() == 0) return;
    const int cursor = std::clamp(model_.cursor(), 0, model_.count() - 1);
    const QRect area = panes_[PricePane];
    // With kMinimumBars or fewer bars the slot stays kSlot pixels, unscaled; barAt and
    // paintOwnMarks follow the same rule.
    const double slot =
        ChartModel::kSlot * (model_.count() <= ChartModel::kMinimumBars ? 1.0 : unitScale());
    const auto& r = model_.ranges();
    const double span = r.priceTop - r.priceBottom;
    const double close = value(model_.kline()[static_cast<size_t>(cursor)].close);
    // x is the middle of the cursor's slot. y maps the close linearly from priceTop at the pane's
    // top to priceBottom at its bottom, or to the middle when the range is flat. With top 11,
    // bottom 9 and close 10 on a 200-high pane at 50, y = 50 + 0.5 × 200 = 150.
    mouse_ =
        QPoint(area.left() + static_cast<int>((cursor - model_.start() + 0.5) * slot),
               span > 0 ? area.top() + static_cast<int>((r.priceTop - close) / span * area.height())
                        : area.center().y());
    QCursor::setPos(mapToGlobal(mouse_));
    update();
}

void CKChartDlg::titleButton(int button) {
    switch (button) {
        case 0:
            // While a packet loads, a left scroll is refused with a box and the host is not told.
            if (loading_) {
                platform::messageBox("数据加载中请稍候...");
                return;
            }
            runAction(candles::kScrollLeft);
            // Buttons 0 and 1 scroll first and then notify; the other buttons only notify.
            notify(0);
            return;
        case 1:
            runAction(candles::kScrollRight);
            notify(1);
            return;
        default:
            notify(button);
    }
}

// The bars under the dragged band: first and last bar, open, close, high, low, change, range and
// volume.
void CKChartDlg::showRangeStatistics() {
    // Either drag direction gives from ≤ to, and barAt clamps both ends into the window.
    const int from = std::min(barAt(selectFrom_.x()), barAt(selectTo_.x()));
    const int to = std::max(barAt(selectFrom_.x()), barAt(selectTo_.x()));
    const auto statistics = candles::rangeStatistics(model_, from, to);
    // When rangeStatistics gives nothing, no box is shown.
    if (statistics) platform::messageBox(candles::rangeStatisticsText(*statistics, precision_));
}

// ---- messages ----------------------------------------------------------------------------

platform::LResult CKChartDlg::onMessage(unsigned message, platform::WParam w, platform::LParam l) {
    switch (message) {
        // 1026 and 1027 act through titleButton. 1028 to 1031 only show a box; notify sends them
        // when there is no host.
        case kZoomButton:
            titleButton(0);
            return 0;
        case kPeriodButton:
            titleButton(1);
            return 0;
        case kFullScreenButton:
            platform::messageBox("FullScreen 按下!");
            return 0;
        case kMaxButton:
            platform::messageBox("Max 按下!");
            return 0;
        case kOneLevelButton:
            platform::messageBox("买卖1档");
            return 0;
        case kFiveLevelsButton:
            platform::messageBox("买卖5档");
            return 0;
        case kAddPacket:
            // The packet is owned from here, and addPacket frees it.
            addPacket(reinterpret_cast<StockTradePacket*>(w));
            return 0;
        case kSetHost:
            // The pointer is stored and notify calls through it later; a null pointer turns
            // notifications off and the buttons show their own boxes.
            host_ = reinterpret_cast<platform::MessageSink*>(w);
            return 0;
        case kRegister:
            // An index past the table is ignored; l is the host's message number for that index.
            if (w < notifications_.size()) notifications_[w] = static_cast<unsigned>(l);
            return 0;
        case kSetTitle:
            // The title is copied and its first text is replaced with the loaded series' name and
            // code, so the host's text there never shows.
            title_ = *reinterpret_cast<const ChartTitleInfo*>(w);
            title_.texts[0] = model_.name() + "(" + model_.code() + ")";
            update();
            return 0;
        case kAddData:
            addData(reinterpret_cast<StockTradeNode*>(w));
            return 0;
        case kSetCursor:
            setCursor(static_cast<Qt::CursorShape>(w));
            return 0;
        case kUpdateDraw:
            requestRender();
            return 0;
        case kRendered:
            takeRendered();
            return 0;
        case kLoaded:
            takeLoaded();
            return 0;
        case kSetPrecision:
            // w points at the precision, which is read once and not kept.
            precision_ = *reinterpret_cast<const int*>(w);
            update();
            return 0;
        case kSetOwnMarks:
            // Repaints only when keepOwnMarks reports a change.
            if (keepOwnMarks(ownMarks_, *reinterpret_cast<const std::vector<ChartOrderMark>*>(w)))
                update();
            return 0;
        case kSetIndicator:
            // An indicator number outside the enumeration is ignored.
            if (w >= static_cast<platform::WParam>(candles::kIndicatorCount)) return 0;
            model_.setIndicator(static_cast<candles::Indicator>(w));
            requestRender();  // painted when the panes are rendered: axes and lines together
            return 0;
        case kOperate:
            // Operate with w 1 zooms in for l 1 and out for l 2. The cursor box goes off first,
            // and a hidden chart changes nothing else.
            if (w == 1 && (l == 1 || l == 2)) {
                model_.setCursorOn(false);
                if (isVisible()) runAction(l == 1 ? candles::kZoomIn : candles::kZoomOut);
            }
            return 0;
        case kKeyDown: {
            const auto* key = reinterpret_cast<const ChartKeyRecord*>(w);
            if (key->message != 256) return 0;
            const unsigned code = key->key;
            // Codes as DesktopKeys gives them. Esc 27 hides the cursor box. Left 37 and right 39
            // show it and move it. Up 38 and down 40 hide it and zoom in or out.
            switch (code) {
                case 27:
                    model_.setCursorOn(false);
                    update();
                    return 0;
                case 37:
                case 39:
                    model_.setCursorOn(true);
                    if (isVisible())
                        runAction(code == 37 ? candles::kCursorLeft : candles::kCursorRight);
                    return 0;
                case 38:
                case 40:
                    model_.setCursorOn(false);
                    if (isVisible()) runAction(code == 38 ? candles::kZoomIn : candles::kZoomOut);
                    return 0;
                default:
                    return 0;
            }
        }
        default:
            return 0;
    }
}

// ---- painting ------------------------------------------------------------------------------

QString CKChartDlg::price(double v) const {
    return QString::fromStdString(common::priceText(v, precision_));
}

void CKChartDlg::paintFrame(QPainter& p) const {
    const int W = width(), H = height();
    // T is the price area's bottom; in mode 0, T + B is the border between the volume pane and the
    // lower pane, as areaAt reads them.
    const auto [T, B, price, volume, macd] = geometry();
    p.setPen(kFrame);
    // The frame is the outer border and the title row's bottom at 20, then the price area's bottom
    // at T, the mode-0 border at T + B, the time row's top at H − 20 and the axis column's edge at
    // x 80.
    p.drawRect(0, 0, W - 1, H - 1);
    p.drawLine(0, 20, W, 20);
    p.drawLine(0, T, W, T);
    if (mode_ == 0) p.drawLine(0, T + B, W, T + B);
    p.drawLine(0, H - 20, W, H - 20);
    p.drawLine(80, 20, 80, H);
}

// The title row: name, period, and the day's figures, each at its place or right after the text
// before it when that one is wider, so no text is cut.
void CKChartDlg::paintTitle(QPainter& p) {
    const ChartTitleInfo& title = title_;
    p.setFont(platform::desktopFont(QStringLiteral("宋体"), -12));
    // The period is the leading integer of the second text. 1, 3, 5, 15, 30 and 60 are minute
    // periods; any other shows the daily tag.
    const int period = static_cast<int>(common::leadingInteger(title.texts[1]));
    const bool minutes =
        period == 1 || period == 3 || period == 5 || period == 15 || period == 30 || period == 60;
    // texts[7] is the previous close that the figures are coloured against; "--" means it is
    // unknown and leaves every figure plain.
    const double close = value(title.texts[7]);
    const bool known = title.texts[7] != "--";
    const auto coloured = [&](const std::string& text) {
        if (text == "--" || !known) return kText;
        const double v = value(text);
        return v > close ? kUp : (v < close ? kFall : kText);
    };
    const auto figure = [&](int x, int index) {
        const std::string& text = title.texts[static_cast<size_t>(index)];
        return LegendItem{x, QString::fromStdString(common::roundPriceText(text, precision_)),
                          coloured(text)};
    };
    LegendItem change{272, {}, kText};
    // The change percent shows only for a minute period with a known last price and a nonzero
    // close: texts[3] of 10.5 against a close of 10 gives "+5.00%" in kUp.
    if (minutes && title.texts[3] != "--" && known && close != 0) {
        const double percent = (value(title.texts[3]) - close) * 100 / close;
        change = {272, QString::asprintf(percent > 0 ? "+%.2f%%" : "%.2f%%", percent),
                  percent > 0 ? kUp : (percent < 0 ? kFall : kText)};
    }
    const LegendItem items[] = {
        {2, platform::fromGbk(title.texts[0]), kText},
        {132, minutes ? QStringLiteral("<%1分>").arg(period) : QStringLiteral("<日线>"), kText},
        {182, QStringLiteral("最新:"), kText},
        figure(217, 3),
        change,
        {322, QStringLiteral("今开:"), kText},
        figure(357, 4),
        {412, QStringLiteral("最高:"), kText},
        figure(447, 5),
        {502, QStringLiteral("最低:"), kText},
        figure(537, 6),
        {592, QStringLiteral("昨收:"), kText},
        figure(627, 7)};
    // The title ends before the buttons at the right: at their places when they leave room, else
    // one after the other by their measured widths, and in a smaller size when even that is too
    // wide (a narrow chart beside the depth panel).
    const int room = width() - 282;
    std::vector<int> starts;
    // First the fixed places are tried. If the row ends past room, it is packed and its pixel size
    // shrunk by one at a time, down to 8, until it fits; at 8 it is drawn even if still too wide.
    bool packed = layRow(QFontMetrics(p.font()), items, false, starts) > room;
    if (packed) {
        QFont font = p.font();
        while (layRow(QFontMetrics(font), items, true, starts) > room && font.pixelSize() > 8)
            font.setPixelSize(font.pixelSize() - 1);
        p.setFont(font);
    }
    // titleEnd_ keeps the row's right end as drawn.
    titleEnd_ = drawLegendRow(p, 2, items, packed);
}

void CKChartDlg::paintPriceAxis(QPainter& p, const candles::WindowRanges& r, int highest,
                                int lowest) {
    const QRect area = panes_[PricePane];
    // Five labels for a pane 280 or more high, three from 150, otherwise one in the middle.
    const int n = area.height() >= 280 ? 5 : (area.height() >= 150 ? 3 : 1);
    const double span = r.priceTop - r.priceBottom;
    const auto yOf = [&](double v) {
        return span > 0 ? area.top() + static_cast<int>((r.priceTop - v) / span * area.height())
                        : area.center().y();
    };
    // The labels run from the highest high's height to the lowest low's. When a bar index is below
    // 0, the pane's top or bottom is used instead.
    const int yHi = highest >= 0 ? yOf(r.highestHigh) : area.top();
    const int yLo = lowest >= 0 ? yOf(r.lowestLow) : area.bottom();
    p.setFont(platform::desktopFont(QStringLiteral("Arial"), -15, true));
    for (int k = 0; k < n; ++k) {
        // Labels are even in both value and height, top down: with n = 3, high 12 and low 10 they
        // read 12, 11 and 10.
        const double label =
            n > 1 ? r.lowestLow + (n - 1 - k) * (r.highestHigh - r.lowestLow) / (n - 1)
                  : r.lowestLow + (r.highestHigh - r.lowestLow) / 2;
        const int y = n > 1 ? yHi + k * (yLo - yHi) / (n - 1) : area.center().y();
        // A price tag or the information box there says more: the label gives way.
        const candles::Box box = boxOf(axisLabelBox(y));
        if (labels_.isFree(box)) {
            // Reserving the box makes the markers placed later avoid this label; price tags were
            // placed before it, so the label gives way to them.
            labels_.reserve(box);
            p.setPen(kText);
            drawAxisLabel(p, y, price(label));
        }
        p.setPen(QPen(kGrid, 1, Qt::DotLine));
        // The grid line is drawn even when the label gives way.
        p.drawLine(80, y, width(), y);
    }
}

void CKChartDlg::paintVolumeAxis(QPainter& p, const candles::WindowRanges& r) {
    // A series without a volume scale gets no labels and no grid.
    if (!(r.volumeMax > 0)) return;
    const QRect area = panes_[VolumePane];
    const int n = area.height() >= 220 ? 5 : area.height() >= 120 ? 3 : area.height() >= 40 ? 2 : 1;
    for (int k = 0; k < n; ++k) {
        // Rows step down from the pane's top, with labels from volumeMax down. With n = 2, min 0
        // and max 1000, the labels read 1000 at the top and 500 halfway; volumeMin itself gets no
        // label.
        const int y = area.top() + k * (area.height() / n);
        const double label = r.volumeMin + (n - k) * (r.volumeMax - r.volumeMin) / n;
        p.setPen(kText);
        // Right-aligned in the box from 80 to 5 pixels left of the pane.
        platform::drawTextFitted(p, QRect(area.left() - 80, y - 10, 75, 20),
                                 Qt::AlignRight | Qt::AlignVCenter,
                                 platform::fromGbk(candles::volumeAxisText(label)));
        p.setPen(QPen(kGrid, 1, Qt::DotLine));
        p.drawLine(80, y, width(), y);
    }
}

// KDJ and RSI: labels and grid lines evenly from the lowest value shown to the highest.
void CKChartDlg::paintRangeAxis(QPainter& p, const candles::WindowRanges& r) {
    const QRect area = panes_[MacdPane];
    // A flat range gets no labels.
    if (!(r.lowerMax > r.lowerMin)) return;
    // A label every 40 pixels or more.
    const int steps = std::clamp(area.height() / 40, 1, 4);
    for (int k = 0; k <= steps; ++k) {
        const int y = area.top() + (area.height() - 1) * k / steps;
        const double v = r.lowerMax - (r.lowerMax - r.lowerMin) * k / steps;
        p.setPen(kText);
        drawAxisLabel(p, y, QString::number(v, 'f', 2));
        p.setPen(QPen(kGrid, 1, Qt::DotLine));
        p.drawLine(80, y, width(), y);
    }
}

void CKChartDlg::paintMacdAxis(QPainter& p, const candles::WindowRanges& r) {
    const QRect area = panes_[MacdPane];
    if (!(r.lowerMax > r.lowerMin)) return;
    // The zero line sits lowerMax / (lowerMax − lowerMin) of the way down: with max 2 and min −1
    // on a 90-high pane it is 60 down.
    const int y0 =
        area.top() + static_cast<int>(area.height() * r.lowerMax / (r.lowerMax - r.lowerMin));
    // A zero line above T + 5 leaves the whole axis undrawn.
    if (y0 - 5 < geometry().T) return;
    // "0" only while its box starts above the bottom margin; the zero line always.
    if (y0 - 5 < height() - p.fontMetrics().height() / 2 - 20) {
        p.setPen(kText);
        p.drawText(QRect(0, y0 - 5, 75, 12), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("0"));
    }
    const auto gridLine = [&](int y) {
        p.setPen(QPen(kGrid, 1, Qt::DotLine));
        p.drawLine(80, y, width(), y);
    };
    gridLine(y0);
    // Fewer divisions on shorter panes, from 9 at 450 pixels down to 2.
    const int m = area.height() >= 450   ? 9
                  : area.height() >= 320 ? 8
                  : area.height() >= 180 ? 5
                  : area.height() >= 136 ? 3
                                         : 2;
    // Labels step by a fraction of the range in value and the same fraction of the height in
    // pixels. With a range of 3 and m = 2, labels step by 1.5 every half pane.
    const double step = (r.lowerMax - r.lowerMin) / m;
    const int pixels = area.height() / m;
    // Above zero, labels go up while inside the pane; below zero, at most m − 2 go down, and none
    // nearer than 40 to the widget's bottom.
    for (int k = 1; k < m && y0 - k * pixels >= area.top() + 1; ++k) {
        p.setPen(kText);
        drawAxisLabel(p, y0 - k * pixels, price(k * step));
        gridLine(y0 - k * pixels);
    }
    for (int k = 1; k < m - 1 && y0 + k * pixels <= height() - 40; ++k) {
        p.setPen(kText);
        drawAxisLabel(p, y0 + k * pixels, price(-k * step));
        gridLine(y0 + k * pixels);
    }
}

void CKChartDlg::paintMarkers(QPainter& p, const candles::WindowRanges& r, int highest,
                              int lowest) {
    const QRect area = panes_[PricePane];
    const double u = unitScale();
    const double span = r.priceTop - r.priceBottom;
    p.setFont(platform::desktopFont(QStringLiteral("Arial"), -15, true));
    p.setPen(kText);
    for (const auto& [index, v] : {std::pair{highest, static_cast<double>(r.highestHigh)},
                                   std::pair{lowest, static_cast<double>(r.lowestLow)}}) {
        if (index < 0) continue;
        // x is 83 plus the bar's slot offset plus 10 scaled units. Bars left of x 166 get an arrow
        // pointing right so the value stays in view; the others point left.
        const int x =
            83 + static_cast<int>((index - model_.start()) * ChartModel::kSlot * u + 10 * u);
        const int y = span > 0
                          ? area.top() + static_cast<int>((r.priceTop - v) / span * area.height())
                          : area.center().y();
        const bool right = x < 166;
        const int end = right ? x + 15 : x - 15;
        p.drawLine(x, y, end, y);
        p.drawLine(x, y, x + (right ? 3 : -3), y - 3);
        p.drawLine(x, y, x + (right ? 3 : -3), y + 3);
        // The value stays inside the pane, clear of the legends above it and of every text
        // drawn before it.
        const QString text = price(v);
        const int textWidth = p.fontMetrics().horizontalAdvance(text) + 4;
        const QRect wanted = right ? QRect(end + 2, y - 10, textWidth, 20)
                                   : QRect(end - 2 - textWidth, y - 10, textWidth, 20);
        // place gives another free height inside the pane, or nothing; with nothing the value is
        // left out, but the arrow stays.
        const auto box = labels_.place(boxOf(wanted), area.top(), area.bottom() + 1);
        if (box)
            p.drawText(rectOf(*box), (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                       text);
    }
}

void CKChartDlg::paintTimeAxis(QPainter& p) {
    const int H = height();
    p.setFont(platform::desktopFont(QStringLiteral("宋体"), -12));
    const QFontMetrics metrics(p.font());
    p.setPen(kText);
    // A period with no leading number counts as daily.
    const bool daily = common::leadingInteger(model_.period()) == 0;
    const auto& k = model_.kline();
    const int first = model_.start();
    // A window start outside the series leaves the whole time axis undrawn, the first date
    // included.
    if (first < 0 || first >= model_.count()) return;
    const std::string& firstLabel = k[static_cast<size_t>(first)].label;
    const double slot = ChartModel::kSlot * unitScale();
    // Tags never overlap: one that would touch the previous is left out. Minute bars get the
    // date where a day begins and the time of day in between, about every 120 pixels.
    int freeFrom = 172;
    // previousDate starts as the first bar's date, so the first bar gets no day-change tag; the
    // first date goes in its own box at the axis column.
    std::string previousDate = firstLabel.substr(0, 8);
    for (int i = first; i < model_.end() && i < model_.count(); ++i) {
        const std::string& label = k[static_cast<size_t>(i)].label;
        const int x = panes_[PricePane].left() + static_cast<int>((i - first) * slot);
        std::string tag;
        if (daily) {
            std::string date = label;
            date.erase(std::remove(date.begin(), date.end(), '/'), date.end());
            // With slashes removed, an eight-character label ending in 0101 shows its first six
            // characters, and one ending in 01 shows the two before that ending.
            if (date.size() >= 8 && date.substr(date.size() - 4) == "0101")
                tag = date.substr(0, 6);
            else if (date.size() >= 8 && date.substr(date.size() - 2) == "01")
                tag = date.substr(date.size() - 4, 2);
        } else if (label.size() >= 14) {
            const std::string date = label.substr(0, 8);
            if (date != previousDate)
                tag = date.substr(4, 2) + "/" + date.substr(6, 2);
            else if (x >= freeFrom + 120 - 50)
                tag = label.substr(9, 5);
            previousDate = date;
        }
        if (tag.empty() || x < freeFrom) continue;
        const QString text = QString::fromStdString(tag);
        const int width = metrics.horizontalAdvance(text) + 4;
        // The black fill hides the grid and bars under the text.
        p.fillRect(QRect(x, H - 17, width, 15), Qt::black);
        p.drawText(QRect(x, H - 17, width, 15), Qt::AlignLeft | Qt::AlignVCenter, text);
        freeFrom = x + width + 6;
    }
    QString firstDate;
    // The first date for daily labels is the part before the last slash with slashes removed
    // (empty without a slash); for minute labels it is characters 4 to 7.
    if (daily) {
        const size_t slash = firstLabel.rfind('/');
        std::string part = slash == std::string::npos ? std::string() : firstLabel.substr(0, slash);
        part.erase(std::remove(part.begin(), part.end(), '/'), part.end());
        firstDate = QString::fromStdString(part);
    } else if (firstLabel.size() >= 8) {
        firstDate = QString::fromStdString(firstLabel.substr(4, 4));
    }
    p.fillRect(QRect(daily ? 80 : 82, H - 17, 90, 15), Qt::black);
    p.drawText(QRect(daily ? 80 : 82, H - 17, 90, 15), Qt::AlignLeft | Qt::AlignVCenter, firstDate);
}

void CKChartDlg::paintCursor(QPainter& p) {
    if (!model_.cursorOn() || model_.count() == 0) return;
    // The box describes the bar under the cross-hair: always one on the screen.
    const int index = std::clamp(barAt(mouse_.x()), 0, model_.count() - 1);
    const KLineItem& bar = model_.kline()[static_cast<size_t>(index)];
    // The change is measured from the previous bar's close. The first bar has none, so its open is
    // used and its change and percent show as 0.
    const double previousClose =
        index > 0 ? value(model_.kline()[static_cast<size_t>(index - 1)].close) : value(bar.open);
    p.setPen(QColor(240, 240, 240));
    p.fillRect(kInfoBox, Qt::black);
    p.drawRect(kInfoBox.adjusted(0, 0, -1, -1));
    p.setFont(platform::desktopFont(QStringLiteral("宋体"), 10));
    std::string date = bar.label;
    // Labels longer than 8 lose their first four and last three characters, then every space,
    // colon and slash.
    if (date.size() > 8) date = date.substr(4, date.size() - 7);
    date.erase(std::remove_if(date.begin(), date.end(),
                              [](char c) { return c == ' ' || c == ':' || c == '/'; }),
               date.end());
    p.setPen(kText);
    p.drawText(QRect(5, 47, 73, 20), Qt::AlignCenter, QString::fromStdString(date));
    const double change = value(bar.close) - previousClose;
    const double percent = previousClose != 0 && index > 0 ? change * 100 / previousClose : 0;
    const auto against = [&](double v) {
        return v > previousClose ? kUp : (v < previousClose ? kFall : kText);
    };
    const struct {
        const char* caption;
        QString text;
        QColor colour;
    } rows[] = {{"开  盘", price(value(bar.open)), against(value(bar.open))},
                {"最  高", price(value(bar.high)), against(value(bar.high))},
                {"最  低", price(value(bar.low)), against(value(bar.low))},
                {"收  盘", price(value(bar.close)), against(value(bar.close))},
                {"成交量", QString::fromStdString(bar.volume), QColor(255, 255, 0)},
                {"涨  跌", price(index > 0 ? change : 0), kText},
                {"幅  度", QString::asprintf("%.2f%%", percent), kText}};
    // Seven caption and value pairs, 34 pixels apart from y 67, all inside kInfoBox, which runs
    // from y 45 to 381.
    for (int r = 0; r < 7; ++r) {
        p.setPen(kText);
        p.drawText(QRect(5, 67 + 34 * r, 73, 16), Qt::AlignCenter,
                   QString::fromUtf8(rows[r].caption));
        p.setPen(rows[r].colour);
        p.drawText(QRect(5, 83 + 34 * r, 73, 18), Qt::AlignRight | Qt::AlignVCenter, rows[r].text);
    }
    const QRect area = panes_[PricePane];
    // The cross-hair shows only while the pointer is within the price pane's width, below y 41 and
    // not below the time row.
    if (mouse_.x() > area.left() && mouse_.x() < area.right() && mouse_.y() >= 41 &&
        mouse_.y() <= height() - 20) {
        p.setPen(QColor(252, 252, 252));
        p.drawLine(mouse_.x(), 20, mouse_.x(), height());
        p.drawLine(80, mouse_.y(), width(), mouse_.y());
        const int hovered = barAt(mouse_.x());
        if (hovered >= 0 && hovered < model_.count()) {
            const QString label =
                QString::fromStdString(model_.kline()[static_cast<size_t>(hovered)].label);
            const int boxWidth = std::max(100, p.fontMetrics().horizontalAdvance(label) + 8);
            // The time box is at least 100 wide and is pulled left so it ends inside the widget.
            const int x = std::min(mouse_.x(), width() - boxWidth);
            p.fillRect(QRect(x, height() - 18, boxWidth, 16), QColor(0, 97, 255));
            p.setPen(Qt::white);
            p.drawText(QRect(x, height() - 18, boxWidth, 16), Qt::AlignCenter, label);
        }
    }
}

// The trader's own: working orders and the average cost as dashed lines across the price pane
// with their labels, fills as ▲ (buy, under the price) and ▼ (sell, over it) at their bar.
void CKChartDlg::paintOwnMarks(QPainter& p, const candles::WindowRanges& r) {
    const QRect area = panes_[PricePane];
    const double span = r.priceTop - r.priceBottom;
    if (ownMarks_.empty() || model_.count() == 0 || !(span > 0)) return;
    const auto yOf = [&](double v) {
        return area.top() + static_cast<int>((r.priceTop - v) / span * area.height());
    };
    const double slot =
        ChartModel::kSlot * (model_.count() <= ChartModel::kMinimumBars ? 1.0 : unitScale());
    const auto& bars = model_.kline();
    p.save();
    // The clip keeps every mark inside the price pane, and save and restore return the painter's
    // clip, font, pen and brush.
    p.setClipRect(area);
    p.setFont(platform::desktopFont(QStringLiteral("宋体"), -12));
    for (const ChartOrderMark& mark : ownMarks_) {
        const QColor colour = mark.side == 0 ? kUp : QColor(0, 200, 0);
        const int y = yOf(mark.price);
        if (mark.kind == ChartOrderMark::Fill) {
            // The bar the fill fell in: the last whose label is not later than the fill.
            const auto after = std::upper_bound(
                bars.begin(), bars.end(), mark.time,
                [](const std::string& time, const KLineItem& bar) { return time < bar.label; });
            const int bar = static_cast<int>(after - bars.begin()) - 1;
            // A fill outside the visible window is skipped.
            if (bar < model_.start() || bar >= model_.end()) continue;
            const int x = area.left() + static_cast<int>((bar - model_.start() + 0.5) * slot);
            // A buy, side 0, has its tip 2 below the price and its base 10 below, giving ▲ under
            // it; a sell is mirrored above.
            const int tip = mark.side == 0 ? y + 2 : y - 2, base = mark.side == 0 ? y + 10 : y - 10;
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawPolygon(QPolygon({QPoint(x, tip), QPoint(x - 5, base), QPoint(x + 5, base)}));
            continue;
        }
        const QColor line = mark.kind == ChartOrderMark::AverageCost ? QColor(255, 200, 0) : colour;
        // An order or cost line beyond the pane is drawn at the nearer edge instead.
        if (y < area.top() || y > area.bottom()) {
            if (mark.kind != ChartOrderMark::Fill) paintEdgeMark(p, mark, y < area.top(), line);
            continue;
        }
        p.setPen(QPen(line, 1, Qt::DashLine));
        p.drawLine(area.left(), y, area.right(), y);
        const QString label = platform::fromGbk(mark.label);
        const int w = p.fontMetrics().horizontalAdvance(label) + 8;
        // Above its line, or the nearest free height when another text is there.
        const auto box =
            labels_.place({area.right() - w - 4, y - 16, w, 15}, area.top(), area.bottom() + 1);
        if (!box) continue;
        p.fillRect(rectOf(*box), Qt::black);
        p.setPen(line);
        p.drawText(rectOf(*box), Qt::AlignCenter, label);
    }
    p.restore();
}

// A line of the trader's beyond the price scale: its label at the pane's top or bottom edge with
// an arrow pointing where it lies.
void CKChartDlg::paintEdgeMark(QPainter& p, const ChartOrderMark& mark, bool above,
                               const QColor& colour) {
    const QRect area = panes_[PricePane];
    const QString label =
        (above ? QStringLiteral("▲ ") : QStringLiteral("▼ ")) + platform::fromGbk(mark.label);
    const int w = p.fontMetrics().horizontalAdvance(label) + 8;
    // The label goes at the pane's top row when the line lies above, or 15 up from its bottom when
    // it lies below.
    const candles::Box wanted{area.right() - w - 4, above ? area.top() + 1 : area.bottom() - 15, w,
                              15};
    const auto box = labels_.place(wanted, area.top(), area.bottom() + 1);
    if (!box) return;
    p.fillRect(rectOf(*box), Qt::black);
    p.setPen(QPen(colour, 1, Qt::DashLine));
    p.drawRect(rectOf(*box).adjusted(0, 0, -1, -1));
    p.setPen(colour);
    p.drawText(rectOf(*box), Qt::AlignCenter, label);
}

void CKChartDlg::paintTag(QPainter& p, const PriceTag& tag) const {
    p.setFont(platform::desktopFont(QStringLiteral("Arial"), -13, true));
    // The fill marks the tag's meaning; the white text is right-aligned 4 pixels in from the edge.
    p.fillRect(tag.box, tag.fill);
    p.setPen(Qt::white);
    p.drawText(tag.box.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, tag.text);
}

// The last price on the price axis, red above the previous close and green below; under the
// cross-hair, the price it points at, placed first. While the information box is shown the
// tags stand beside it, not over it.
std::vector<CKChartDlg::PriceTag> CKChartDlg::placePriceTags(const candles::WindowRanges& r) {
    std::vector<PriceTag> tags;
    const QRect area = panes_[PricePane];
    const double span = r.priceTop - r.priceBottom;
    if (model_.count() == 0 || !(span > 0)) return tags;
    // On the axis a tag may reach into the margins above and below the pane; beside the box it
    // stays inside the pane, clear of the legends.
    const bool beside = infoBoxShown();
    const int left = beside ? kInfoBox.right() + 1 : 0;
    const int top = beside ? area.top() : area.top() - 9;
    const int bottom = beside ? area.bottom() + 1 : area.bottom() + 10;
    const auto place = [&](int y, const QString& text, const QColor& fill) {
        // Tags are 79 wide and 18 high, centred on y; one that finds no free height is left out.
        if (const auto box = labels_.place({left, y - 9, 79, 18}, top, bottom))
            tags.push_back({rectOf(*box), text, fill});
    };
    // The cross-hair tag shows the price at the pointer's height, the y mapping run backwards:
    // halfway down a pane from 11 to 9 it reads 10.
    if (model_.cursorOn() && mouse_.y() >= area.top() && mouse_.y() <= area.bottom() &&
        mouse_.x() > area.left())
        place(mouse_.y(), price(r.priceTop - (mouse_.y() - area.top()) * span / area.height()),
              QColor(0, 97, 255));
    // last is the newest bar's close, whatever window is shown.
    const double last = value(model_.kline().back().close);
    const double close = value(title_.texts[7]);
    const int yLast = area.top() + static_cast<int>((r.priceTop - last) / span * area.height());
    // A last price at the window's lowest low maps to the row just under the pane: still its.
    if (yLast >= area.top() && yLast <= area.bottom() + 1)
        place(yLast, price(last),
              close <= 0 || last == close ? QColor(110, 110, 110)
              : last > close              ? kUp
                                          : QColor(0, 150, 0));
    return tags;
}

void CKChartDlg::paintLegends(QPainter& p) {
    if (model_.count() == 0) return;
    // The legends describe the cursor bar, or, with the cursor off, the last bar in the window.
    const int index = model_.cursorOn() ? std::clamp(model_.cursor(), 0, model_.count() - 1)
                                        : std::clamp(model_.end() - 1, 0, model_.count() - 1);
    const auto& k = model_.kline()[static_cast<size_t>(index)];
    p.setFont(platform::desktopFont(QStringLiteral("Tahoma"), -14));
    // MA legends sit 110 apart from x 110, each in its line's colour.
    const auto ma = [&](const char* name, int m) {
        return LegendItem{110 + 110 * m,
                          QString::fromUtf8(name) + price(k.ma[static_cast<size_t>(m)]), kMa[m]};
    };
    // indicators(), volume() and macd() are indexed like kline(), by the same bar index.
    const candles::IndicatorPoint& ind = model_.indicators()[static_cast<size_t>(index)];
    if (model_.indicator() == candles::Indicator::Boll)
        drawLegendRow(p, 25,
                      {{90, QStringLiteral("BOLL(20,2)"), QColor(192, 192, 192)},
                       {200, QStringLiteral("MID:") + price(ind.bollMid), kThreeLines[0]},
                       {320, QStringLiteral("UPPER:") + price(ind.bollUpper), kThreeLines[1]},
                       {450, QStringLiteral("LOWER:") + price(ind.bollLower), kThreeLines[2]}});
    else
        drawLegendRow(p, 25,
                      {{90, QStringLiteral("K"), QColor(165, 192, 137)},
                       ma("MA5:", 0),
                       ma("MA10:", 1),
                       ma("MA20:", 2),
                       ma("MA40:", 3),
                       ma("MA60:", 4)});
    const int T = geometry().T;
    const auto& v = model_.volume()[static_cast<size_t>(index)];
    const auto& m = model_.macd()[static_cast<size_t>(index)];
    if (mode_ != 2) {
        // The values only while the volume pane has a scale.
        const bool scaled = model_.ranges().volumeMax > 0;
        const auto shown = [&](const QString& text) { return scaled ? text : QString(); };
        const auto lots = [](double v) { return QString::fromStdString(candles::lotsText(v)); };
        drawLegendRow(p, T + 3,
                      {{83, QStringLiteral("VOL(5,10)"), QColor(192, 192, 192)},
                       {163, shown(QString::fromStdString(v.volume)), kText},
                       {263, QStringLiteral("MA1:") + shown(lots(v.ma[0])), kVolumeMa[0]},
                       {393, QStringLiteral("MA2:") + shown(lots(v.ma[1])), kVolumeMa[1]}});
    }
    if (mode_ != 1) {
        // The lower legend sits 22 above the lower pane's top in mode 0, and at T + 3 in mode 2.
        const int top = (mode_ == 0 ? panes_[MacdPane].top() : T + 25) - 22;
        const auto two = [](float v) { return QString::number(v, 'f', 2); };
        switch (model_.lowerIndicator()) {
            case candles::Indicator::Kdj:
                drawLegendRow(p, top,
                              {{83, QStringLiteral("KDJ(9,3,3)"), QColor(192, 192, 192)},
                               {183, QStringLiteral("K:") + two(ind.k), kThreeLines[0]},
                               {283, QStringLiteral("D:") + two(ind.d), kThreeLines[1]},
                               {383, QStringLiteral("J:") + two(ind.j), kThreeLines[2]}});
                break;
            case candles::Indicator::Rsi:
                drawLegendRow(p, top,
                              {{83, QStringLiteral("RSI(6,12,24)"), QColor(192, 192, 192)},
                               {193, QStringLiteral("RSI1:") + two(ind.rsi[0]), kThreeLines[0]},
                               {313, QStringLiteral("RSI2:") + two(ind.rsi[1]), kThreeLines[1]},
                               {433, QStringLiteral("RSI3:") + two(ind.rsi[2]), kThreeLines[2]}});
                break;
            default:
                drawLegendRow(
                    p, top,
                    {{83, QStringLiteral("MACD(26,12,9)"), QColor(192, 192, 192)},
                     {183, QStringLiteral("DIFF:") + price(m.diff), kDiff},
                     {283, QStringLiteral("DEA:") + price(m.dea), kDea},
                     {383, QStringLiteral("MACD:") + price(m.macd), m.macd >= 0 ? kUp : kDown}});
        }
    }
}

void CKChartDlg::paintTitleButtons(QPainter& p) {
    const int W = width();
    // The black fill clears the buttons' strip, where title text could otherwise show through.
    p.fillRect(QRect(W - 280, 2, 278, 16), Qt::black);
    p.setFont(platform::desktopFont(QStringLiteral("宋体"), -12));
    // hoveredButton_, set in mouseMoveEvent, picks the hot colour.
    const auto colour = [&](int button) { return hoveredButton_ == button ? kButtonHot : kButton; };
    p.setPen(colour(4));
    p.drawText(QRect(W - 260, 2, 80, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("显示一档"));
    p.setPen(colour(5));
    p.drawText(QRect(W - 180, 2, 80, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("显示五档"));
    p.setPen(colour(0));
    const QPoint left[] = {{W - 78, 5}, {W - 92, 11}, {W - 78, 17}, {W - 78, 5}};
    p.drawPolyline(left, 4);
    p.setPen(colour(1));
    const QPoint right[] = {{W - 68, 5}, {W - 54, 11}, {W - 68, 17}, {W - 68, 5}};
    p.drawPolyline(right, 4);
    p.setPen(colour(2));
    p.drawRect(W - 44, 5, 14, 11);
    p.drawLine(W - 33, 5, W - 33, 16);
    for (int i = 0; i < 4; ++i) p.drawLine(W - 44 + 2, 7 + 2 * i, W - 44 + 8, 7 + 2 * i);
}

// The band the trader drags over, across every pane.
void CKChartDlg::paintSelection(QPainter& p) const {
    const int left = std::min(selectFrom_.x(), selectTo_.x());
    const int right = std::max(selectFrom_.x(), selectTo_.x());
    // The band runs from the price pane's top down to the time row, in every mode.
    const QRect band(left, panes_[PricePane].top(), right - left + 1,
                     height() - 20 - panes_[PricePane].top());
    p.fillRect(band, QColor(0, 97, 255, 70));
    p.setPen(QColor(0, 97, 255));
    p.drawLine(band.topLeft(), band.bottomLeft());
    p.drawLine(band.topRight(), band.bottomRight());
}

// ORs a pane's image into the frame at the pane's place, less `cutRows` at its bottom.
// Both are in device pixels: the pane's place and the cut are scaled by the frame's ratio.
void CKChartDlg::orImage(QImage& frame, Pane pane, int cutRows) const {
    const QImage& image = images_[pane];
    // At ratio 2 a pane placed at (80, 45) lands at pixel (160, 90).
    const double ratio = frame.devicePixelRatio();
    const QPoint place(static_cast<int>(std::lround(panes_[pane].left() * ratio)),
                       static_cast<int>(std::lround(panes_[pane].top() * ratio)));
    const QRect at = QRect(place, image.size()).intersected(frame.rect());
    // Only 32-bit RGB images are ORed; any other image, a null one, or one wholly off the frame is
    // skipped.
    if (image.isNull() || at.isEmpty() || image.format() != QImage::Format_RGB32) return;
    const int cut = static_cast<int>(std::lround(cutRows * ratio));
    // cutRows drops the image's last rows: 5 rows in mode 1 become 10 pixels at ratio 2.
    const int rows = std::max(0, std::min(at.height(), image.height() - cut));
    // Strides count 32-bit pixels, not bytes.
    const int frameStride = static_cast<int>(frame.bytesPerLine() / 4);
    candles::orOnto({reinterpret_cast<const std::uint32_t*>(image.constBits()), at.width(), rows,
                     static_cast<int>(image.bytesPerLine() / 4)},
                    {reinterpret_cast<std::uint32_t*>(frame.bits()) +
                         static_cast<std::ptrdiff_t>(at.top()) * frameStride + at.left(),
                     at.width(), rows, frameStride});
}

void CKChartDlg::paintEvent(QPaintEvent*) {
    // The frame is painted off-screen and copied in one drawImage, which covers every pixel as the
    // opaque attribute needs.
    QImage frame = platform::backBuffer(*this, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter p(&frame);
    paintFrame(p);
    paintTitle(p);
    // labels_ starts empty on each paint and the information box is reserved first. Tags are
    // placed before the axis labels, so those labels give way to them; markers and own marks then
    // fit around both.
    labels_ = {};
    if (infoBoxShown()) labels_.reserve(boxOf(kInfoBox));
    const std::vector<PriceTag> tags =
        model_.count() > 0 ? placePriceTags(model_.ranges()) : std::vector<PriceTag>{};
    {
        if (model_.count() > 0) {
            const auto r = model_.ranges();
            const int highest = model_.highestBar(precision_);
            const int lowest = model_.lowestBar(precision_);
            paintPriceAxis(p, r, highest, lowest);
            // The pane images go over the grid white-on-black: each pixel ORed in.
            p.end();
            orImage(frame, PricePane, 0);
            if (mode_ != 2) orImage(frame, VolumePane, mode_ == 1 ? 5 : 0);
            if (mode_ != 1) orImage(frame, MacdPane, 0);
            p.begin(&frame);
            paintMarkers(p, r, highest, lowest);
            if (mode_ != 2) paintVolumeAxis(p, r);
            if (mode_ != 1) {
                if (model_.lowerIndicator() == candles::Indicator::Macd)
                    paintMacdAxis(p, r);
                else
                    paintRangeAxis(p, r);
            }
        }
        if (model_.count() > 0) paintOwnMarks(p, model_.ranges());
        paintTimeAxis(p);
        paintCursor(p);
        for (const PriceTag& tag : tags) paintTag(p, tag);
        paintLegends(p);
    }
    // The selection band and the buttons go last, over everything else.
    if (selecting_) paintSelection(p);
    paintTitleButtons(p);
    p.end();
    QPainter(this).drawImage(0, 0, frame);
}

// ---- mouse -----------------------------------------------------------------------------------

int CKChartDlg::barAt(int x) const {
    // x becomes a bar: the offset from the pane's left over the slot width, plus the window start.
    // With slot 8, left 80 and start 100, x 121 gives 105.
    const double slot =
        ChartModel::kSlot * (model_.count() <= ChartModel::kMinimumBars ? 1.0 : unitScale());
    const int bar = static_cast<int>((x - panes_[PricePane].left()) / slot + model_.start());
    // The result is clamped into the window; an empty window gives its start.
    return std::clamp(bar, model_.start(), std::max(model_.start(), model_.end() - 1));
}

int CKChartDlg::areaAt(const QPoint& point) const {
    const int H = height();
    const auto [T, B, price, volume, macd] = geometry();
    // Areas: −1 for the title row or axis column, 0 price, 1 volume, 2 lower indicator, 3 the time
    // row. In modes 1 and 2 the one lower pane reports the mode's number, which matches its pane.
    if (point.y() < 20 || point.x() < 80) return -1;
    if (point.y() < T) return 0;
    if (point.y() < H - 20) return mode_ == 0 ? (point.y() >= T + B ? 2 : 1) : mode_;
    return 3;
}

void CKChartDlg::mouseMoveEvent(QMouseEvent* event) {
    mouse_ = event->position().toPoint();
    const int area = areaAt(mouse_);
    // Over the time row, or while panning, the pointer shows horizontal resizing.
    setCursor(area == 3 || panning_ ? Qt::SizeHorCursor : Qt::ArrowCursor);
    if (panning_) panTo(mouse_.x());
    if (selecting_) {
        // The band's end stays right of the axis column and between the price pane's top and the
        // lower pane's bottom.
        selectTo_ =
            QPoint(std::max(mouse_.x(), panes_[PricePane].left()),
                   std::clamp(mouse_.y(), panes_[PricePane].top(), panes_[MacdPane].bottom()));
    }
    hoveredButton_ = -1;
    if (mouse_.y() >= 2 && mouse_.y() <= 14) {
        const int W = width();
        // Hit boxes along rows 2 to 14, indexed as the buttons: 0 and 1 the arrows, 2 the box, 3
        // at W − 20, 4 and 5 the two texts.
        const int bounds[6][2] = {{W - 92, W - 78}, {W - 68, W - 54},   {W - 44, W - 30},
                                  {W - 20, W - 6},  {W - 260, W - 180}, {W - 180, W - 100}};
        for (int b = 0; b < 6; ++b)
            if (mouse_.x() >= bounds[b][0] && mouse_.x() < bounds[b][1]) hoveredButton_ = b;
    }
    update();
}

void CKChartDlg::mousePressEvent(QMouseEvent* event) {
    // Focus lets the chart receive key events after a click.
    setFocus();
    mouse_ = event->position().toPoint();
    if (event->button() != Qt::LeftButton) return;
    if (hoveredButton_ >= 0) {
        // Buttons 0 and 1 go through their messages (scroll, then notify); the others notify.
        if (hoveredButton_ <= 1)
            send(kShowButtonBase + static_cast<unsigned>(hoveredButton_), 0, 0);
        else
            titleButton(hoveredButton_);
        return;
    }
    const int area = areaAt(mouse_);
    // An empty series has nothing to select or pan.
    if (model_.count() == 0) return;
    selectLinesAt(area, mouse_);
    // A press in a pane right of x 81 starts a band. On the time row it starts a pan, but only
    // when the window does not already show every bar.
    if (area >= 0 && area <= 2 && mouse_.x() >= 81) {
        selecting_ = true;
        selectFrom_ = selectTo_ = mouse_;
    } else if (area == 3 && !(model_.start() == 0 && model_.end() == model_.count())) {
        panning_ = true;
        panFromX_ = mouse_.x();
        panStart_ = model_.start();
        panEnd_ = model_.end();
    }
}

// A click on a pixel of one of a pane's line colours selects that pane's lines (their squares
// show); a click on any other colour clears the selection. The price, volume and MACD areas are
// the panes 0, 1 and 2.
void CKChartDlg::selectLinesAt(int area, const QPoint& point) {
    if (area < 0 || area > 2) return;
    // The pixel is read from the widget as last painted, so it has the colour shown on screen.
    const QColor pixel = grab(QRect(point, QSize(1, 1))).toImage().pixelColor(0, 0);
    const auto among = [&pixel](std::initializer_list<QColor> colours) {
        return std::find(colours.begin(), colours.end(), pixel) != colours.end();
    };
    const bool bands = model_.indicator() == candles::Indicator::Boll;
    const bool threeBelow = model_.lowerIndicator() != candles::Indicator::Macd;
    const bool onLine = area == PricePane
                            ? (bands ? among({kThreeLines[0], kThreeLines[1], kThreeLines[2]})
                                     : among({kMa[0], kMa[1], kMa[2], kMa[3], kMa[4]}))
                        : area == VolumePane ? among({kVolumeMa[0], kVolumeMa[1]})
                        : threeBelow ? among({kThreeLines[0], kThreeLines[1], kThreeLines[2]})
                                     : among({kDiff, kDea});
    PaneLook& look = looks_[static_cast<std::size_t>(area)];
    // An unchanged selection does nothing; a change needs a render, since linesSelected goes into
    // the snapshot.
    if (onLine == look.linesSelected) return;
    look.linesSelected = onLine;
    requestRender();
}

void CKChartDlg::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (selecting_) {
        selecting_ = false;
        // A drag of 5 pixels or less counts as a plain click: no menu.
        if (std::abs(selectTo_.x() - selectFrom_.x()) > 5) {
            QMenu menu(this);
            QAction* zoom = menu.addAction(QStringLiteral("区间放大"));
            menu.addSeparator();
            QAction* statistics = menu.addAction(QStringLiteral("区间统计"));
            const QAction* chosen = menu.exec(mapToGlobal(point));
            if (chosen == statistics) showRangeStatistics();
            if (chosen == zoom) {
                // Zoom applies only when the window holds at least kMinimumBars. The choice is
                // widened to kMinimumBars and pulled back from the series' end: with 10, a choice
                // of 95 to 97 in 100 bars gives to 98, then 105, then the window 90 to 100.
                if (model_.end() - model_.start() >= ChartModel::kMinimumBars &&
                    model_.start() >= 0) {
                    // Through the scale the bars are drawn at, so the chosen bars are shown.
                    int from = std::min(barAt(selectFrom_.x()), barAt(selectTo_.x()));
                    int to = std::max(barAt(selectFrom_.x()), barAt(selectTo_.x()));
                    ++to;  // the bar under the right edge is part of the choice
                    if (to - from < ChartModel::kMinimumBars) to = from + ChartModel::kMinimumBars;
                    if (to > model_.count()) {
                        to = model_.count();
                        from = std::max(0, to - ChartModel::kMinimumBars);
                    }
                    model_.setWindow(from, to);
                }
                // kRedraw runs even when the window was not changed.
                runAction(candles::kRedraw);
            }
        }
        return;
    }
    if (panning_) {
        panning_ = false;
        panTo(point.x());
    }
}

// The window follows the drag along the time axis, a bar for every slot travelled.
void CKChartDlg::panTo(int x) {
    const double slot = ChartModel::kSlot * unitScale();
    // A drag left moves the window later: 40 pixels with 8-pixel slots shift 5 bars. The shift is
    // kept within the series, and the 0.1 floor keeps the division from being by zero.
    int shift = static_cast<int>((panFromX_ - x) / std::max(0.1, slot));
    if (shift > 0) shift = std::min(shift, model_.count() - panEnd_);
    if (shift < 0) shift = std::max(shift, -panStart_);
    // An unchanged start needs no redraw.
    if (model_.start() == panStart_ + shift) return;
    model_.setWindow(panStart_ + shift, panEnd_ + shift);
    runAction(candles::kRedraw);
}

void CKChartDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    if (selecting_) return;
    const QPoint point = event->position().toPoint();
    const int H = height();
    const auto [T, B, price, volume, macd] = geometry();
    if (point.y() < 20 || point.x() < 80) return;
    if (point.y() < T) {
        // A double click in the price area toggles the cursor box.
        model_.setCursorOn(!model_.cursorOn());
        // The keys go on from the bar the box shows, the one under the pointer.
        if (model_.cursorOn() && model_.count() > 0) model_.setCursor(barAt(point.x()));
        update();
        return;
    }
    int mode = mode_;
    // In mode 0, a double click on the volume pane gives mode 1 and one on the lower pane gives
    // mode 2. In modes 1 and 2, any pane returns to mode 0. The time row leaves the mode as it is.
    if (mode_ == 0)
        mode = point.y() < T + B ? 1 : (point.y() < H - 20 ? 2 : 0);
    else if (point.y() < H - 20)
        mode = 0;
    if (mode == mode_) return;
    mode_ = mode;
    layout();
}
