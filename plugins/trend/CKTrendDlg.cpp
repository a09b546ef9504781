/*
 * Draws an intraday chart: a price line, an average line and volume bars, under a title strip that
 * shows quote fields and six clickable title buttons. The host drives it through onMessage. A
 * packet replaces the series and a live node extends it; other messages set the market hours, the
 * title, the price precision and the trader's marks. Each change that moves points calls relayout,
 * which recomputes layout_ and then points_, before update. paintEvent draws every layer into a
 * back buffer in a fixed order. Mouse moves set area_ and hoveredButton_, a double-click toggles
 * the cross-hair, and left clicks reach titleButton.
 */
#include "plugins/trend/CKTrendDlg.h"

#include "common/Numbers.h"
#include "common/PriceText.h"
#include "platform/MessageBox.h"
#include "platform/gui/BackBuffer.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtText.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <ctime>

namespace {

// kUp and kDown colour prices above and below the previous close; kLevel is used for equal prices
// and for plain text.
const QColor kFrame(192, 20, 20), kGrid(130, 0, 0), kWhite(252, 252, 252), kYellow(255, 255, 0);
const QColor kUp(255, 60, 57), kDown(0, 231, 0), kLevel(231, 231, 231);
const QColor kButton(127, 191, 255), kButtonHot(255, 150, 63);

// Title buttons: left and right x from the right edge; 4 and 5 carry texts.
constexpr std::array<std::pair<int, int>, 6> kButtons = {
    {{92, 78}, {68, 54}, {44, 30}, {20, 6}, {260, 180}, {180, 100}}};

// The local date as YYYYMMDD (8 characters plus NUL fit in 16), passed to addLive with each live
// node.
std::string localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &tm);
    return text;
}

// Converts GBK bytes from the feed into a QString for drawing.
QString text(const std::string& gbk) {
    return platform::fromGbk(gbk);
}

}  // namespace

// Built once on first use. Each entry holds the colour, pixel height, weight, face and caption.
// paintTitle looks captions up with at(), so every key it uses must be in this table.
const std::map<QString, CKTrendDlg::Style>& CKTrendDlg::styles() {
    static const QString song = QStringLiteral("宋体");
    static const std::map<QString, Style> table = {
        {QStringLiteral("trendTitle"),
         {QColor(252, 252, 252), 12, 400, song, QStringLiteral("分时走势")}},
        {QStringLiteral("avgTitle"), {QColor(255, 255, 0), 12, 400, song, QStringLiteral("均线")}},
        {QStringLiteral("tradingTitle"),
         {QColor(255, 255, 0), 12, 400, song, QStringLiteral("成交量")}},
        {QStringLiteral("disp_1_normal"),
         {QColor(127, 191, 255), 12, 400, song, QStringLiteral("显示一档")}},
        {QStringLiteral("disp_1_hover"),
         {QColor(255, 150, 63), 12, 400, song, QStringLiteral("显示一档")}},
        {QStringLiteral("disp_5_normal"),
         {QColor(127, 191, 255), 12, 400, song, QStringLiteral("显示五档")}},
        {QStringLiteral("disp_5_hover"),
         {QColor(255, 150, 63), 12, 400, song, QStringLiteral("显示五档")}},
        {QStringLiteral("DateTime"),
         {QColor(231, 231, 231), 12, 400, song, QStringLiteral("DateTime")}},
        {QStringLiteral("Number"),
         {QColor(231, 231, 231), 12, 400, song, QStringLiteral("Number")}},
        {QStringLiteral("Y"),
         {QColor(231, 231, 231), 15, 700, QStringLiteral("Arial"), QStringLiteral("Y")}},
    };
    return table;
}

CKTrendDlg::CKTrendDlg(QWidget* parent) : platform::MsgWindow(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(800, 600);
    relayout();
}

// A style not in the table falls back to Arial at the caller's size and weight. The height goes to
// desktopFont negated, and a weight of 700 or more selects bold. For example, "Y" gives Arial 15
// bold whatever the fallback is.
QFont CKTrendDlg::fontOf(const QString& style, int fallbackSize, int fallbackWeight) const {
    const auto found = styles().find(style);
    if (found == styles().end()) {
        QFont font =
            platform::desktopFont(QStringLiteral("Arial"), -fallbackSize, fallbackWeight >= 700);
        return font;
    }
    return platform::desktopFont(found->second.face, -found->second.height,
                                 found->second.weight >= 700);
}

// Formats a number with the current precision_, which kSetPrecision can change.
QString CKTrendDlg::price(double value) const {
    return QString::fromStdString(common::priceText(value, precision_));
}

// An empty value shows as "--"; any other value is rounded as text to precision_ and converted
// from GBK.
QString CKTrendDlg::priceText(const std::string& value) const {
    if (value.empty()) return QStringLiteral("--");
    return text(common::roundPriceText(value, precision_));
}

// With a previous close of 10.00, 10.05 is kUp, 9.95 is kDown and 10.00 is kLevel.
QColor CKTrendDlg::colourAgainstClose(double value) const {
    const double close = series_.prevClose();
    return value > close ? kUp : (value < close ? kDown : kLevel);
}

// points_ depends on the new layout, so it has to be computed second. Both are redone on resize
// and after any data change that moves points.
void CKTrendDlg::relayout() {
    layout_ = trend::TrendLayout::of(width(), height(), hours_);
    points_ = series_.points(layout_, hours_, trend::gridFor(layout_.split));
}

// Several messages carry pointers in wParam and lParam; the pointed-to objects are read during
// this call.
platform::LResult CKTrendDlg::onMessage(unsigned message, platform::WParam w, platform::LParam l) {
    switch (message) {
        case kButton1:
        case kButton2:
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
        case kSetHost:
            host_ = reinterpret_cast<platform::MessageSink*>(w);
            return 0;
        case kRegister:
            // Indices at or beyond the table's size are ignored.
            if (w < notifications_.size()) notifications_[w] = static_cast<unsigned>(l);
            return 0;
        // The chart recomputes and repaints only when addLive reports that the node was taken.
        // drawing_ is then turned on, so the first live node also starts drawing.
        case kAddLive: {
            if (series_.addLive(*reinterpret_cast<const TrendTradeNode*>(w), localToday(),
                                hours_)) {
                drawing_ = true;
                relayout();
                update();
            }
            return 0;
        }
        // The cross-hair is dropped and drawing stays off unless the packet loads and gives at
        // least one minute.
        case kAddPacket: {
            crossHair_ = false;
            drawing_ = false;
            auto* packet = reinterpret_cast<TrendTradePacket*>(w);
            if (series_.load(packet)) drawing_ = !series_.minutes().empty();
            relayout();
            update();
            return 0;
        }
        case kSetHours:
            hours_ = trend::marketHours(*reinterpret_cast<const std::string*>(w),
                                        *reinterpret_cast<const std::string*>(l));
            relayout();
            update();
            return 0;
        case kSetTitle:
            title_ = *reinterpret_cast<const ChartTitleInfo*>(w);
            update();
            return 0;
        case kSetPrecision:
            precision_ = *reinterpret_cast<const int*>(w);
            update();
            return 0;
        // The chart repaints only when keepOwnMarks reports a change to the stored marks.
        case kSetOwnMarks:
            if (keepOwnMarks(ownMarks_, *reinterpret_cast<const std::vector<ChartOrderMark>*>(w)))
                update();
            return 0;
        default:
            return 0;
    }
}

void CKTrendDlg::resizeEvent(QResizeEvent*) {
    relayout();
}

// The layers are drawn in order, each over the ones before: the grid, then the series, then the
// title, then the cross-hair panel, the trader's marks and the price tags. Every pixel is filled
// first, which matches WA_OpaquePaintEvent. The image is copied to the window in one step.
void CKTrendDlg::paintEvent(QPaintEvent*) {
    QImage image = platform::backBuffer(*this, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        const trend::Grid prices = trend::gridFor(layout_.split);
        const trend::Grid volumes = trend::gridFor(height() - layout_.split);
        paintFrameAndGrid(p, prices, volumes);
        paintTimeLines(p);
        paintPriceLabels(p, prices);
        paintVolumeLabels(p, volumes);
        if (drawing_) paintSeries(p, prices);
        paintTitle(p);
        if (crossHair_ && area_ >= 0) paintCrossHair(p, prices);
        if (drawing_) paintOwnMarks(p, prices);
        if (drawing_) paintPriceTags(p, prices);
    }
    QPainter(this).drawImage(0, 0, image);
}

// Frame layout: a 20-pixel title strip, the price area down to split, a 20-pixel volume caption
// strip, the volume area, and a 20-pixel time axis. There are 80 pixels of axis on the left and 60
// on the right. Half the dotted price lines go above the centre from y = 40, and half go below it.
// With 8 lines and a step of 30, they sit at 40, 70, 100, 130 and at centre + 30 through centre +
// 120.
void CKTrendDlg::paintFrameAndGrid(QPainter& p, const trend::Grid& prices,
                                   const trend::Grid& volumes) {
    const int w = width(), h = height(), s = layout_.split;
    p.setPen(kFrame);
    p.drawRect(0, 0, w - 1, h - 1);
    for (const int y : {20, s, h - 20}) p.drawLine(0, y, w, y);
    p.drawLine(80, 20, 80, h - 20);
    p.drawLine(w - 60, 20, w - 60, h - 20);
    p.drawLine(80, layout_.centre, w - 60, layout_.centre);
    QPen dotted(kGrid, 1, Qt::DotLine);
    p.setPen(dotted);
    for (int k = 0; k < prices.lines / 2; ++k) {
        p.drawLine(82, 40 + k * prices.step, w - 60, 40 + k * prices.step);
        p.drawLine(82, layout_.centre + (k + 1) * prices.step, w - 60,
                   layout_.centre + (k + 1) * prices.step);
    }
    for (int u = 0; u < volumes.lines; ++u)
        p.drawLine(82, s + 20 + u * volumes.step, w - 60, s + 20 + u * volumes.step);
}

// Nothing is drawn without at least two axis texts and a positive scale. The first line's offset
// is the gap between the first two texts, taken modulo a day, so "23:30" then "00:00" gives -1410
// + 1440 = 30 minutes. After that, each text is 30 minutes further on. labelEvery keeps labels at
// least 50 pixels apart: at a 20-pixel step it is ceil(2.5) = 3. Even lines are solid and odd
// lines dotted. Labels within 100 pixels of the right edge are skipped, which leaves room for the
// last text.
void CKTrendDlg::paintTimeLines(QPainter& p) {
    const int w = width(), h = height(), s = layout_.split;
    const auto& texts = hours_.axisTexts;
    if (texts.size() < 2 || layout_.pixelsPerMinute <= 0) return;
    p.setFont(fontOf(QStringLiteral("DateTime"), 16, 700));
    const int firstGap = trend::minuteOfDay(texts[1]) - trend::minuteOfDay(texts[0]);
    const int first = (firstGap + 1440) % 1440;
    const double step = 30 * layout_.pixelsPerMinute;
    const int labelEvery = std::max(1, static_cast<int>(std::ceil(50.0 / std::max(step, 1.0))));
    double x = 80 + first * layout_.pixelsPerMinute;
    p.setPen(kLevel);
    p.drawText(QRect(60, h - 19, 60, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(texts[0]));
    for (std::size_t i = 1; i < texts.size() && x < w - 60; ++i, x += step) {
        QPen pen(kGrid, 1, i % 2 == 0 ? Qt::SolidLine : Qt::DotLine);
        p.setPen(pen);
        const int xi = static_cast<int>(x);
        p.drawLine(xi, 40, xi, s);
        p.drawLine(xi, s + 20, xi, h - 20);
        if (i % static_cast<std::size_t>(labelEvery) == 0 && xi < w - 100) {
            p.setPen(kLevel);
            p.drawText(QRect(xi - 20, h - 19, 40, 18), Qt::AlignCenter,
                       QString::fromStdString(texts[i]));
        }
    }
    p.setPen(kLevel);
    p.drawText(QRect(w - 75, h - 19, 60, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(texts.back()));
}

// Rows run from top to bottom: k = half down to 1 from y = 40, then 0 at the centre, then -1 to
// -half below it. A label colour of 1 means up, 2 means down, and any other value means level.
void CKTrendDlg::paintPriceLabels(QPainter& p, const trend::Grid& grid) {
    if (!grid.labels) return;
    const int w = width();
    const double close = series_.prevClose();
    p.setFont(fontOf(QStringLiteral("Y"), 15, 700));
    const auto draw = [&](int y, const trend::GridLabel& label) {
        p.setPen(label.colour == 1 ? kUp : (label.colour == 2 ? kDown : kLevel));
        p.drawText(QRect(0, y - 10, 77, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(label.left));
        p.drawText(QRect(w - 57, y - 10, 54, 20),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                   QString::fromStdString(label.right));
    };
    const int half = grid.lines / 2;
    for (int k = half, y = 40; k >= 1; --k, y += grid.step)
        draw(y, trend::priceLabel(k, grid.lines, close, series_.deviation(), precision_));
    draw(layout_.centre, trend::priceLabel(0, grid.lines, close, series_.deviation(), precision_));
    for (int k = 1; k <= half; ++k)
        draw(layout_.centre + k * grid.step,
             trend::priceLabel(-k, grid.lines, close, series_.deviation(), precision_));
}

// Each row is lower by top / lines, using integer division: with a top of 1000 and 4 lines the
// rows read 1000, 750, 500, 250, and with a top of 10 they read 10, 8, 6, 4.
void CKTrendDlg::paintVolumeLabels(QPainter& p, const trend::Grid& grid) {
    if (!grid.labels) return;
    const int w = width(), s = layout_.split;
    const long long top = series_.volumeTop();
    p.setFont(fontOf(QStringLiteral("Y"), 15, 700));
    p.setPen(kYellow);
    for (int u = 0; u < grid.lines; ++u) {
        const int y = s + 20 + u * grid.step;
        p.drawText(QRect(0, y - 10, 77, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(top - top / grid.lines * u));
        p.drawText(QRect(w - 57, y - 10, 54, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(trend::volumePercentLabel(u, grid.lines)));
    }
}

void CKTrendDlg::paintSeries(QPainter& p, const trend::Grid& prices) {
    points_ = series_.points(layout_, hours_, prices);
    // Prices outside the market hours (a feed that runs all day) stay inside the chart's frame.
    p.save();
    p.setClipRect(QRect(81, 21, std::max(0, width() - 141), std::max(0, height() - 41)));
    const auto& minutes = series_.minutes();
    const int h = height();
    const double perUnit = series_.volumeTop() > 0 ? static_cast<double>(h - layout_.split - 40) /
                                                         static_cast<double>(series_.volumeTop())
                                                   : 0;
    p.setPen(kYellow);
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        const long long volume = common::leadingInteger(minutes[i].volume);
        if (volume > 0)
            p.drawLine(points_[i].x, h - 20, points_[i].x,
                       h - 20 - static_cast<int>(volume * perUnit + 1));
    }
    for (std::size_t i = 1; i < points_.size(); ++i) {
        p.setPen(kWhite);
        p.drawLine(points_[i - 1].x, points_[i - 1].y, points_[i].x, points_[i].y);
        p.setPen(kYellow);
        p.drawLine(points_[i - 1].x, points_[i - 1].averageY, points_[i].x, points_[i].averageY);
    }
    // A single minute has no segment to draw, so it is marked with a dot.
    if (points_.size() == 1) {
        p.setPen(kWhite);
        p.drawPoint(points_[0].x, points_[0].y);
    }
    p.restore();
}

// The captions and button outlines come first. Then comes the name with its code, the labels of
// the quote fields, and the values at fixed x positions that assume a wide enough window. The
// change is (last - close) / close * 100 rounded to two decimals: a close of 10 and a last of
// 10.25 give "+2.50%". Only positive changes get a "+". The change is skipped when the close is
// zero, which avoids a division by zero.
void CKTrendDlg::paintTitle(QPainter& p) {
    const int w = width(), s = layout_.split;
    const TrendTradePacket& header = series_.header();
    const auto& styleTable = styles();
    const auto caption = [&](const QString& key, QRect box) {
        const Style& style = styleTable.at(key);
        p.setFont(fontOf(key, 12, 400));
        p.setPen(style.colour);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, style.caption);
    };
    caption(QStringLiteral("trendTitle"), QRect(85, 22, 80, 20));
    caption(QStringLiteral("avgTitle"), QRect(165, 22, 100, 20));
    caption(QStringLiteral("tradingTitle"), QRect(85, s + 1, 100, 18));
    caption(hoveredButton_ == 4 ? QStringLiteral("disp_1_hover") : QStringLiteral("disp_1_normal"),
            QRect(w - 260, 2, 80, 16));
    caption(hoveredButton_ == 5 ? QStringLiteral("disp_5_hover") : QStringLiteral("disp_5_normal"),
            QRect(w - 180, 2, 80, 16));
    // Buttons 0 to 3 are outlines only; their x offsets from the right edge come from kButtons.
    for (int b = 0; b < 4; ++b) {
        p.setPen(hoveredButton_ == b ? kButtonHot : kButton);
        p.drawRect(w - kButtons[b].first, 3, 12, 11);
    }

    p.setFont(platform::desktopFont(QStringLiteral("宋体"), -12));
    const auto left = [&](int x0, int x1, const QString& value, const QColor& colour) {
        p.setPen(colour);
        p.drawText(QRect(x0, 4, x1 - x0, 16), Qt::AlignLeft | Qt::AlignVCenter, value);
    };
    // A long name with its code is drawn whole, smaller, rather than cut by its last bracket.
    p.setPen(kLevel);
    platform::drawTextFitted(
        p, QRect(2, 4, 130, 16), Qt::AlignLeft | Qt::AlignVCenter,
        text(header.name) + QLatin1Char('(') + text(header.code) + QLatin1Char(')'));
    left(182, 322, QStringLiteral("最新:"), kLevel);
    left(322, 412, QStringLiteral("今开:"), kLevel);
    left(412, 502, QStringLiteral("最高:"), kLevel);
    left(502, 592, QStringLiteral("最低:"), kLevel);
    left(592, 692, QStringLiteral("昨收"), kLevel);
    const double close = series_.prevClose();
    const auto& minutes = series_.minutes();
    if (!minutes.empty()) {
        const double last = common::leadingNumber(minutes.back().price);
        left(217, 262, priceText(minutes.back().price), colourAgainstClose(last));
        if (close != 0) {
            const double change = (last - close) / close * 100;
            std::string fixed;
            common::formatFixed6(change, fixed);
            const QString shown =
                QString::fromStdString(common::roundPriceText(fixed, 2)) + QLatin1Char('%');
            left(272, 322, (change > 0 ? QStringLiteral("+") : QString()) + shown,
                 colourAgainstClose(last));
        }
    } else {
        left(217, 262, QStringLiteral("--"), kLevel);
    }
    // The open, and the day's high and low as the packet gave them; "--" is shown as it is.
    const auto level = [&](int x0, int x1, const std::string& value) {
        const bool none = value.empty() || value == "--";
        left(x0, x1, none ? QStringLiteral("--") : priceText(value),
             none ? kLevel : colourAgainstClose(common::leadingNumber(value)));
    };
    // A non-empty title text 4 overrides the packet's open.
    level(357, 412, !title_.texts[4].empty() ? title_.texts[4] : header.open);
    level(447, 502, header.high);
    level(537, 592, header.low);
    left(627, 692, priceText(header.prevClose), kLevel);
}

// The time under the mouse is hours_.open + round((x - 80) / pixelsPerMinute). An open of 570
// (09:30), 2 pixels per minute and x = 140 give 600, shown as "10:00:00". minute / 60 % 24 wraps
// past midnight. tagX keeps the 80-pixel tag inside the window.
void CKTrendDlg::paintCrossHair(QPainter& p, const trend::Grid&) {
    const int w = width(), h = height();
    p.setPen(Qt::white);
    p.drawLine(mouse_.x(), 20, mouse_.x(), h - 20);
    p.drawLine(80, mouse_.y(), w - 60, mouse_.y());
    const double perMinute = layout_.pixelsPerMinute;
    const int minute =
        hours_.open +
        (perMinute > 0 ? static_cast<int>(std::lround((mouse_.x() - 80) / perMinute)) : 0);
    const QString tag = QString::asprintf("%02d:%02d:00", minute / 60 % 24, minute % 60);
    const int tagX = std::clamp(mouse_.x() - 40, 0, std::max(0, w - 80));
    p.fillRect(tagX, h - 20, 80, 19, QColor(0, 97, 255));
    p.setFont(platform::desktopFont(QStringLiteral("宋体"), 10));
    p.drawText(QRect(tagX, h - 20, 80, 19), Qt::AlignCenter, tag);

    // The minute under the mouse: the nearest point at or left of it.
    const auto& minutes = series_.minutes();
    int index = -1;
    for (std::size_t i = 0; i < points_.size() && i < minutes.size(); ++i)
        if (points_[i].x <= mouse_.x()) index = static_cast<int>(i);
    // The side panel has fixed rows: captions at 47 to 227, and values at 67 (date), 87 (time),
    // 127 (price), 167 (change), 207 (percent) and 247 (average).
    p.fillRect(3, 45, 77, 275, Qt::black);
    p.setPen(QColor(240, 240, 240));
    p.drawRect(3, 45, 77, 275);
    p.setFont(platform::desktopFont(QStringLiteral("宋体"), 9));
    p.setPen(kLevel);
    const QString captions[] = {QStringLiteral("时间"), QStringLiteral("价位"),
                                QStringLiteral("涨跌"), QStringLiteral("幅度"),
                                QStringLiteral("均价")};
    const int captionY[] = {47, 107, 147, 187, 227};
    for (int i = 0; i < 5; ++i)
        p.drawText(QRect(8, captionY[i], 70, 20), Qt::AlignLeft | Qt::AlignVCenter, captions[i]);
    const auto value = [&](int y, const QString& shown, const QColor& colour,
                           Qt::Alignment align = Qt::AlignRight) {
        p.setPen(colour);
        p.drawText(QRect(8, y, 70, 20), align | Qt::AlignVCenter, shown);
    };
    if (index < 0) {
        value(67, QStringLiteral("--------"), kLevel, Qt::AlignLeft);
        value(87, QStringLiteral("--:--"), kLevel);
        for (const int y : {127, 167, 207, 247}) value(y, QStringLiteral("--"), kLevel);
        return;
    }
    const auto& m = minutes[static_cast<std::size_t>(index)];
    // The minute's time is split at the first space into a date and a time. When there is no
    // space, both rows show the whole text.
    const std::size_t blank = m.time.find(' ');
    value(67, QString::fromStdString(m.time.substr(0, blank)), kLevel, Qt::AlignLeft);
    value(87,
          QString::fromStdString(blank == std::string::npos ? m.time : m.time.substr(blank + 1)),
          kLevel);
    const double priceValue = common::leadingNumber(m.price), close = series_.prevClose();
    const QColor colour = colourAgainstClose(priceValue);
    value(127, price(priceValue), colour);
    value(167, price(priceValue - close), colour);
    std::string pct;
    common::formatFixed6(close != 0 ? (priceValue - close) / close * 100 : 0, pct);
    value(207, QString::fromStdString(common::roundPriceText(pct, 2)) + QLatin1Char('%'), colour);
    value(247, price(common::leadingNumber(m.average)),
          colourAgainstClose(common::leadingNumber(m.average)));
}

// The trader's own: working orders and the average cost as dashed lines across the price area
// with their labels, fills as ▲ (buy) and ▼ (sell) at their minute.
void CKTrendDlg::paintOwnMarks(QPainter& p, const trend::Grid& prices) {
    // Side 0 (buy) draws in kUp and any other side in green, all clipped to the price area. A fill
    // is placed at the last minute whose time text sorts no later than the fill's time; this is a
    // string comparison, so both must use the same format. Fills before the first minute are
    // skipped. A buy triangle points up from just below the price, and a sell triangle points down
    // from just above it. Working orders and the average cost draw a dashed line with a
    // black-boxed label at the right, just above the line.
    const auto& minutes = series_.minutes();
    if (ownMarks_.empty() || minutes.empty()) return;
    const QRect area(81, 21, std::max(0, width() - 141), std::max(0, layout_.split - 21));
    p.save();
    p.setClipRect(area);
    p.setFont(platform::desktopFont(QStringLiteral("宋体"), -12));
    for (const ChartOrderMark& mark : ownMarks_) {
        const QColor colour = mark.side == 0 ? kUp : QColor(0, 200, 0);
        const int y = series_.yOfPrice(mark.price, layout_, prices);
        if (mark.kind == ChartOrderMark::Fill) {
            // The minute the fill fell in: the last one not later than the fill.
            int at = -1;
            for (std::size_t i = 0; i < minutes.size() && i < points_.size(); ++i)
                if (minutes[i].time <= mark.time) at = static_cast<int>(i);
            if (at < 0) continue;
            const int x = points_[static_cast<std::size_t>(at)].x;
            const int tip = mark.side == 0 ? y + 2 : y - 2, base = mark.side == 0 ? y + 10 : y - 10;
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawPolygon(QPolygon({QPoint(x, tip), QPoint(x - 5, base), QPoint(x + 5, base)}));
            continue;
        }
        const QColor lineColour =
            mark.kind == ChartOrderMark::AverageCost ? QColor(255, 200, 0) : colour;
        p.setPen(QPen(lineColour, 1, Qt::DashLine));
        p.drawLine(area.left(), y, area.right(), y);
        const QString label = platform::fromGbk(mark.label);
        const int w = p.fontMetrics().horizontalAdvance(label) + 8;
        const QRect box(area.right() - w - 4, y - 16, w, 15);
        p.fillRect(box, Qt::black);
        p.setPen(lineColour);
        p.drawText(box, Qt::AlignCenter, label);
    }
    p.restore();
}

// The last price on the price axis, red above the previous close and green below; under the
// cross-hair, the price it points at.
void CKTrendDlg::paintPriceTags(QPainter& p, const trend::Grid& prices) {
    const auto& minutes = series_.minutes();
    p.setFont(fontOf(QStringLiteral("Y"), 13, 700));
    const auto tag = [&](int y, const QString& text, const QColor& fill) {
        const QRect box(0, y - 9, 79, 18);
        p.fillRect(box, fill);
        p.setPen(Qt::white);
        p.drawText(box.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    };
    if (!minutes.empty()) {
        const double last = common::leadingNumber(minutes.back().price);
        const double close = series_.prevClose();
        const int y = series_.yOfPrice(last, layout_, prices);
        if (y >= 20 && y <= layout_.split)
            tag(y, price(last),
                last > close   ? kUp
                : last < close ? QColor(0, 150, 0)
                               : QColor(110, 110, 110));
    }
    if (crossHair_ && area_ == 0)
        tag(mouse_.y(), price(series_.priceAtY(mouse_.y(), layout_, prices)), QColor(0, 97, 255));
}

// Buttons are hit only for y from 2 to 14, and the first matching range wins. At width 800, button
// 0 covers x 708 to 722 and button 4 covers x 540 to 620.
int CKTrendDlg::buttonAt(const QPoint& pos) const {
    if (pos.y() < 2 || pos.y() > 14) return -1;
    for (int b = 0; b < 6; ++b)
        if (pos.x() >= width() - kButtons[b].first && pos.x() <= width() - kButtons[b].second)
            return b;
    return -1;
}

// Buttons 0 and 1 always send their own message kButtonBase + index to this window. They then
// notify the host if it has registered a number for them. Buttons 2 to 5 send their own message
// only when no host is set. With a host, they send only the registered number, and nothing when it
// is zero.
void CKTrendDlg::titleButton(int index) {
    if (index <= 1) {
        send(kButtonBase + static_cast<unsigned>(index), 0, 0);
        if (host_ != nullptr && notifications_[index] != 0)
            host_->send(notifications_[index], 0, 0);
        return;
    }
    if (host_ == nullptr) {
        send(kButtonBase + static_cast<unsigned>(index), 0, 0);
        return;
    }
    if (notifications_[index] != 0) host_->send(notifications_[index], 0, 0);
}

// area_ is 0 over the price area below the caption row (from y = 40), 1 over the volume area, and
// -1 elsewhere, including the axes. Every move repaints so that the cross-hair and the button
// highlight follow the mouse.
void CKTrendDlg::mouseMoveEvent(QMouseEvent* event) {
    mouse_ = event->position().toPoint();
    const int x = mouse_.x(), y = mouse_.y();
    area_ = -1;
    if (x > 80 && x < width() - 60) {
        if (y >= 40 && y < layout_.split)
            area_ = 0;
        else if (y >= layout_.split && y < height() - 20)
            area_ = 1;
    }
    hoveredButton_ = buttonAt(mouse_);
    update();
}

// A right click only takes the keyboard focus; title buttons react to the left button alone.
void CKTrendDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        setFocus();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const int button = buttonAt(event->position().toPoint());
    if (button >= 0) titleButton(button);
}

// A double-click inside the chart toggles the cross-hair. It then goes through mouseMoveEvent so
// that area_, the hovered button and the repaint all match the new position.
void CKTrendDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (pos.x() > 80 && pos.x() < width() - 60 && pos.y() > 40 && pos.y() < height() - 20) {
        crossHair_ = !crossHair_;
        mouse_ = pos;
        mouseMoveEvent(event);
    }
}
