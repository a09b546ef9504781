/*
 * Draws a market-depth panel: a name band, one or five sell and buy levels, a seven-row quote
 * block and a list of ticks. Data arrives through onMessage, which copies what its WParam points
 * to and asks for a repaint. paintEvent composes the whole panel off-screen and copies it in one
 * draw. Arrow keys travel as a key-down record through kPreTranslate and are applied at the next
 * paint with that paint's row count.
 */
#include "plugins/depth/CRealTradeChartDlg.h"

#include "common/PriceText.h"
#include "platform/MessageRecord.h"
#include "platform/gui/BackBuffer.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtText.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kFrame(190, 20, 10), kYellow(255, 255, 0), kCaption(240, 240, 240);
const QColor kGrey(231, 231, 231), kUp(255, 60, 57), kDown(0, 231, 0), kHeader(128, 128, 128);
const std::string kNone = "---";

QString text(const std::string& gbk) {
    return platform::fromGbk(gbk);
}

QString volumeShown(const std::string& volume) {
    return volume.empty() || volume == kNone ? QStringLiteral("0") : text(volume);
}

// Directions 0, 1 and 2 give grey, the up colour and the down colour; any other value keeps
// `current`.
QColor directionColour(int direction, const QColor& current) {
    switch (direction) {
        case 0:
            return kGrey;
        case 1:
            return kUp;
        case 2:
            return kDown;
        default:
            return current;
    }
}

}  // namespace

CRealTradeChartDlg::CRealTradeChartDlg(QWidget* parent) : platform::MsgWindow(parent) {
    // Every pixel is painted from the back buffer, so Qt need not clear the widget; mouse tracking
    // lets mouseMoveEvent follow the corner hover without a button held.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    info_.texts.fill(kNone);
    for (auto* side :
         {&levels_.sellPrices, &levels_.sellVolumes, &levels_.buyPrices, &levels_.buyVolumes})
        side->fill(kNone);
    resize(250, 700);
}

// Colours a price by comparing it with the previous close at the current precision; a missing
// price is grey.
QColor CRealTradeChartDlg::priceColour(const std::string& price) const {
    if (price.empty() || price == kNone) return kGrey;
    return platform::toQColor(depth::colourAgainst(price, info_.texts[kInfoPrevClose], precision_));
}

// An empty price shows the placeholder; any other price is rounded to precision_ decimals.
QString CRealTradeChartDlg::priceShown(const std::string& price) const {
    if (price.empty()) return text(kNone);
    return text(common::roundPriceText(price, precision_));
}

void CRealTradeChartDlg::setMode(bool five) {
    fiveLevels_ = five;
    // fiveLevels_ is set before layoutNow() is asked for the tick rows, and the tick view is reset
    // to that count.
    ticks_.resetView(layoutNow().tickRows);
    update();
}

void CRealTradeChartDlg::setInfo(const DepthStockInfo& info) {
    info_ = info;
    // The ticks are reset only when the code changes, so repeated info for one contract keeps the
    // list.
    if (info_.texts[kInfoCode] != code_) {
        code_ = info_.texts[kInfoCode];
        ticks_.contractChanged(info_.texts[kInfoLast]);
    }
    update();
}

platform::LResult CRealTradeChartDlg::onMessage(unsigned message, platform::WParam w,
                                                platform::LParam) {
    // Levels, info and precision are copied from the pointed-to object into members during the
    // call, so the sender's object only has to live until this returns.
    switch (message) {
        case kCorner:
            return 0;
        case kRepaint:
            update();
            return 0;
        case kSetModeDirect:
        case kSetMode:
            setMode(w != 0);
            return 0;
        case kSetLevels:
            levels_ = *reinterpret_cast<const DepthLevels*>(w);
            update();
            return 0;
        case kSetInfo:
            setInfo(*reinterpret_cast<const DepthStockInfo*>(w));
            return 0;
        case kRegister:
            cornerMessage_ = static_cast<unsigned>(w);
            return 0;
        case kAddTick:
            // The tick is appended with the previous close and precision_ as they stand now.
            ticks_.append(*reinterpret_cast<const DepthTick*>(w), info_.texts[kInfoPrevClose],
                          precision_);
            update();
            return 0;
        case kClearTicks:
            ticks_.clear();
            update();
            return 0;
        case kClearSelection:
            ticks_.clearSelection();
            update();
            return 0;
        case kSetStale:
            if (stale_ != (w != 0)) {
                stale_ = w != 0;
                update();
            }
            return 0;
        case kSetPrecision:
            precision_ = *reinterpret_cast<const int*>(w);
            update();
            return 0;
        case kPreTranslate: {
            const auto* record = reinterpret_cast<const platform::MessageRecord*>(w);
            // Only key-down records act: 38 and 40, which keyPressEvent sets for Up and Down,
            // queue a key, and the repaint applies it with the next paint's row count.
            if (record->message != platform::kKeyDownMessage) return 0;
            if (record->wParam == 38) ticks_.queueKey(depth::TickList::Key::Up);
            if (record->wParam == 40) ticks_.queueKey(depth::TickList::Key::Down);
            if (record->wParam == 38 || record->wParam == 40) send(kRepaint, 0, 0);
            return 0;
        }
        default:
            return 0;
    }
}

void CRealTradeChartDlg::resizeEvent(QResizeEvent*) {
    update();
}

void CRealTradeChartDlg::paintEvent(QPaintEvent*) {
    // The layout is taken once per paint, and the queued key is applied with its row count before
    // anything is drawn.
    const depth::DepthLayout layout = layoutNow();
    ticks_.applyPendingKey(layout.tickRows);
    QImage image = platform::backBuffer(*this, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        const int w = width(), b = layout.depthBottom;
        p.setPen(kFrame);
        // The frame is drawn one pixel in from the right and bottom edges, so it stays inside the
        // widget.
        p.drawRect(0, 0, w - 1, height() - 1);
        paintLevels(p, layout);
        p.setPen(kFrame);
        // These are the rules below the name band, between sells and buys, under the levels and
        // above the tick header.
        for (const int y : {30, layout.separator, b, b + 165}) p.drawLine(0, y, w, y);
        p.setFont(platform::desktopFont(QStringLiteral("宋体"), -20));
        // Not live: the name band says so and every figure below it is dimmed.
        p.setPen(stale_ ? kUp : kYellow);
        p.drawText(QRect(0, 5, w - 3, 25), Qt::AlignCenter,
                   stale_ ? QStringLiteral("行情中断")
                          : text(info_.texts[kInfoName]) + QLatin1Char('(') +
                                text(info_.texts[kInfoCode]) + QLatin1Char(')'));
        paintQuoteBlock(p, layout);
        paintTicks(p, layout);
        // Drawn last, the translucent black covers every figure below the name band and leaves the
        // band and the frame's edges clear.
        if (stale_) p.fillRect(QRect(1, 31, w - 2, height() - 32), QColor(0, 0, 0, 150));
    }
    QPainter(this).drawImage(0, 0, image);
}

void CRealTradeChartDlg::paintLevels(QPainter& p, const depth::DepthLayout& layout) {
    const int w = width(), s = layout.separator, b = layout.depthBottom;
    const QFont caption = platform::desktopFont(QStringLiteral("宋体"), 11);
    // A level's row: the caption from `captionTop`, the price and volume from `y0`, to `y1`.
    struct Sizes {
        int price, volume;  // pixels
    };
    // Each level row has its caption at the left, the price right-aligned in the left half from x
    // 45, and the volume left-aligned from 20 pixels right of the middle.
    const auto row = [&](const QString& name, int captionTop, int y0, int y1,
                         const std::string& price, const std::string& volume, Sizes sizes) {
        p.setFont(caption);
        p.setPen(kCaption);
        p.drawText(QRect(5, captionTop, 75, y1 - captionTop), Qt::AlignLeft | Qt::AlignVCenter,
                   name);
        p.setFont(platform::desktopFont(QStringLiteral("Arial"), -sizes.price));
        p.setPen(priceColour(price));
        // Four digits and two decimals are wider than the box at 24 pixels: such a price is
        // drawn smaller rather than losing its first digit at the box's left edge.
        platform::drawTextFitted(p, QRect(45, y0, w / 2 - 45, y1 - y0),
                                 Qt::AlignRight | Qt::AlignVCenter, priceShown(price));
        p.setFont(platform::desktopFont(QStringLiteral("Arial"), -sizes.volume));
        p.setPen(kYellow);
        p.drawText(QRect(w / 2 + 20, y0, w / 2 - 25, y1 - y0), Qt::AlignLeft | Qt::AlignVCenter,
                   volumeShown(volume));
    };
    if (!fiveLevels_) {
        // One-level mode shows the sell entry at index 4 and the buy entry at index 0, the two
        // that five-level mode draws next to the separator, both at 24 pixels.
        row(QStringLiteral("卖出"), 40, 35, s, levels_.sellPrices[4], levels_.sellVolumes[4],
            {24, 24});
        row(QStringLiteral("买入"), s + 10, s + 5, b, levels_.buyPrices[0], levels_.buyVolumes[0],
            {24, 24});
        return;
    }
    static const QString sells[5] = {QStringLiteral("卖五"), QStringLiteral("卖四"),
                                     QStringLiteral("卖三"), QStringLiteral("卖二"),
                                     QStringLiteral("卖一")};
    static const QString buys[5] = {QStringLiteral("买一"), QStringLiteral("买二"),
                                    QStringLiteral("买三"), QStringLiteral("买四"),
                                    QStringLiteral("买五")};
    // Six bounds give five rows: row i runs from sellTop[i] to sellTop[i + 1], so row 0 spans 35
    // to 59 and the last row ends at the separator.
    const int sellTop[6] = {35, 59, 83, 107, 133, s};
    for (int i = 0; i < 5; ++i)
        row(sells[i], sellTop[i], sellTop[i], sellTop[i + 1], levels_.sellPrices[i],
            levels_.sellVolumes[i], {i == 4 ? 24 : 20, 20});
    // Buy rows start 8 pixels below the separator, and the last one ends at depthBottom.
    const int buyTop[6] = {s + 8, s + 34, s + 58, s + 82, s + 106, b};
    for (int i = 0; i < 5; ++i)
        row(buys[i], buyTop[i], buyTop[i], buyTop[i + 1], levels_.buyPrices[i],
            levels_.buyVolumes[i], {i == 0 ? 24 : 20, 20});
}

void CRealTradeChartDlg::paintQuoteBlock(QPainter& p, const depth::DepthLayout& layout) {
    const int w = width(), b = layout.depthBottom;
    const QColor direction = directionColour(info_.direction, kGrey);
    const auto& t = info_.texts;
    const auto price = [&](int index) { return priceShown(t[index]); };
    const auto against = [&](int index) { return priceColour(t[index]); };
    QString percent = text(t[kInfoChangePct]);
    // A known change percentage is rounded to two decimals and given a percent sign; the
    // placeholder and empty text are shown as they are.
    if (t[kInfoChangePct] != kNone && !t[kInfoChangePct].empty())
        percent =
            QString::fromStdString(common::roundPriceText(t[kInfoChangePct], 2)) + QLatin1Char('%');
    struct Cell {
        QString caption;
        QString value;
        QColor colour;
    };
    // Each of the seven rows has a left and a right cell; the right column colours open, high and
    // low against the previous close, while most left cells take the direction colour.
    const std::pair<Cell, Cell> rows[7] = {
        {{QStringLiteral("最新"), price(kInfoLast), direction},
         {QStringLiteral("昨收"), price(kInfoPrevClose), kGrey}},
        {{QStringLiteral("涨跌"), price(kInfoChange), direction},
         {QStringLiteral("开盘"), price(kInfoOpen), against(kInfoOpen)}},
        {{QStringLiteral("幅度"), percent, direction},
         {QStringLiteral("最高"), price(kInfoHigh), against(kInfoHigh)}},
        {{QStringLiteral("总手"), text(t[kInfoVolume]), kYellow},
         {QStringLiteral("最低"), price(kInfoLow), against(kInfoLow)}},
        {{QStringLiteral("现手"), text(t[kInfoTickVolume]), kYellow},
         {QStringLiteral("跌停"), price(kInfoLimitDown), kDown}},
        {{QStringLiteral("涨停"), price(kInfoLimitUp), direction},
         {QStringLiteral("仓差"), text(t[kInfoInterestChange]), kYellow}},
        {{QStringLiteral("外盘"), text(t[kInfoOutside]), direction},
         {QStringLiteral("内盘"), text(t[kInfoInside]), kDown}},
    };
    const QFont caption = platform::desktopFont(QStringLiteral("宋体"), 11);
    const QFont value = platform::desktopFont(QStringLiteral("System"), -15, true);
    for (int k = 0; k < 7; ++k) {
        // Rows are 20 pixels apart from depthBottom + 5, so the seventh ends at depthBottom + 145,
        // above the rule at +165.
        const int y = b + 5 + 20 * k;
        p.setFont(caption);
        p.setPen(kGrey);
        p.drawText(QRect(5, y, 125, 20), Qt::AlignLeft | Qt::AlignVCenter, rows[k].first.caption);
        p.drawText(QRect(130, y, w - 133, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   rows[k].second.caption);
        p.setFont(value);
        const auto draw = [&](const Cell& cell, QRect box) {
            p.setPen(cell.value == text(kNone) ? kGrey : cell.colour);
            p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, cell.value);
        };
        draw(rows[k].first, QRect(35, y, 80, 20));
        draw(rows[k].second, QRect(160, y, w - 165, 20));
    }
}

void CRealTradeChartDlg::paintTicks(QPainter& p, const depth::DepthLayout& layout) {
    const int w = width(), b = layout.depthBottom;
    const QFont caption = platform::desktopFont(QStringLiteral("宋体"), 11);
    // The header and column boxes are sized from the caption font's average character width, so
    // they scale with that font.
    const int a = QFontMetrics(caption).averageCharWidth();
    p.setFont(caption);
    p.setPen(kHeader);
    const QString headers[3] = {QStringLiteral("北京"), QStringLiteral("价格"),
                                QStringLiteral("现手")};
    const int headerX[3] = {2, 110, 213};
    // A caption wider than its box (two Chinese characters in a font wider than the one the box
    // was sized for) starts at the box's left and runs past its right, whole.
    for (int i = 0; i < 3; ++i) {
        const QRect box(headerX[i], b + 170, 4 * a, 20);
        const bool fits = QFontMetrics(caption).horizontalAdvance(headers[i]) <= box.width();
        p.drawText(box,
                   (fits ? Qt::AlignRight : Qt::AlignLeft | Qt::TextDontClip) | Qt::AlignVCenter,
                   headers[i]);
    }
    const QFont bold = platform::desktopFont(QStringLiteral("System"), -15, true);
    const QFont seconds = platform::desktopFont(QStringLiteral("Arial"), -14);
    // visible() gives the ticks for the current row count; row n is drawn at depthBottom + 190 +
    // 20n.
    const auto shown = ticks_.visible(layout.tickRows);
    for (std::size_t n = 0; n < shown.size(); ++n) {
        const depth::TickList::Tick& tick = *shown[n];
        const int y = b + 190 + 20 * static_cast<int>(n);
        // A tick within a minute already shown gives its seconds only, set in by six spaces.
        const bool secondsOnly = n != 0 && tick.time.rfind("C#", 0) == 0;
        p.setFont(secondsOnly ? seconds : bold);
        p.setPen(kGrey);
        p.drawText(QRect(5, y, 45, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(depth::TickList::shownTime(tick, n == 0)));
        p.setFont(bold);
        p.setPen(platform::toQColor(tick.priceColour));
        // The price box spans from 5a + 2 to 4a + 110, where the 103-pixel volume box begins.
        p.drawText(QRect(5 * a + 2, y, 4 * a + 110 - (5 * a + 2), 20),
                   Qt::AlignRight | Qt::AlignVCenter, priceShown(tick.price));
        p.setPen(platform::toQColor(tick.volumeColour));
        p.drawText(QRect(4 * a + 110, y, 103, 20), Qt::AlignRight | Qt::AlignVCenter,
                   text(tick.volume));
    }
    // The 22-pixel box at depthBottom + 187 + 20 × row surrounds the 20-pixel row drawn 3 pixels
    // lower, with a 2-pixel pen.
    if (ticks_.selecting() && layout.tickRows > 0) {
        p.setPen(QPen(kYellow, 2));
        p.drawRect(3, b + 187 + 20 * ticks_.selectedRow(), w - 6, 22);
    }
}

// Gives the tick row under y, counted from depthBottom + 185: with depthBottom 300, y 530 gives
// (530 − 485) / 20 = 2.
int CRealTradeChartDlg::rowAt(int y) const {
    return (y - layoutNow().depthBottom - 185) / 20;
}

void CRealTradeChartDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    const depth::DepthLayout layout = layoutNow();
    const int y = static_cast<int>(event->position().y());
    // Double-clicks above the rule at depthBottom + 165 or in the bottom 20 pixels are ignored.
    if (y < layout.depthBottom + 165 || y >= height() - 20) return;
    // A double-click on the header band toggles the last row.
    const int row = y < layout.depthBottom + 185 ? layout.tickRows - 1 : rowAt(y);
    ticks_.toggleSelection(row, layout.tickRows);
    update();
}

void CRealTradeChartDlg::mousePressEvent(QMouseEvent* event) {
    setFocus();
    const QPoint pos = event->position().toPoint();
    // A left click while the corner is hovered toggles the corner and sends kCorner instead of
    // selecting a row.
    if (cornerHover_ && event->button() == Qt::LeftButton) {
        cornerToggled_ = !cornerToggled_;
        send(kCorner, 0, 0);  // no host is ever set for the corner: the panel ignores it
        return;
    }
    const depth::DepthLayout layout = layoutNow();
    // A single click selects a row only when it is strictly below depthBottom + 185 and above the
    // bottom 20 pixels.
    if (pos.y() > layout.depthBottom + 185 && pos.y() < height() - 20) {
        ticks_.selectRow(rowAt(pos.y()), layout.tickRows);
        update();
    }
}

void CRealTradeChartDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The corner hot spot covers x from width − 23 to width − 5 and y from 2 to 18, both ends
    // included.
    cornerHover_ =
        pos.x() >= width() - 23 && pos.x() <= width() - 5 && pos.y() >= 2 && pos.y() <= 18;
}

void CRealTradeChartDlg::keyPressEvent(QKeyEvent* event) {
    platform::MessageRecord record;
    record.message = platform::kKeyDownMessage;
    // Up and Down become the key-down codes 38 and 40 and go through kPreTranslate like a
    // forwarded key; other keys go to the base class.
    if (event->key() == Qt::Key_Up)
        record.wParam = 38;
    else if (event->key() == Qt::Key_Down)
        record.wParam = 40;
    else
        return platform::MsgWindow::keyPressEvent(event);
    send(kPreTranslate, reinterpret_cast<platform::WParam>(&record), 0);
}
