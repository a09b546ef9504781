#include "plugins/depth/CRealTradeChartDlg.h"
#include "plugins/depth/Depthix.h"
#include "tests/support/OffscreenGrab.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

DepthTick tickAt(const std::string& time, const std::string& price) {
    DepthTick tick;
    tick.time = time;
    tick.price = price;
    tick.volume = "2";
    return tick;
}

DepthStockInfo infoOf(const std::string& code, const std::string& last) {
    DepthStockInfo info;
    info.texts.fill("---");
    info.texts[kInfoCode] = code;
    info.texts[kInfoName] = code;
    info.texts[kInfoLast] = last;
    info.texts[kInfoPrevClose] = "45.00";
    return info;
}

void pressKey(QWidget* panel, unsigned key) {
    platform::MessageRecord record;
    record.message = platform::kKeyDownMessage;
    record.wParam = key;
    Dll_RealDepthPreTranslateMessage(panel, &record);
}

TEST(Depthix, ContractChangeStartsAMinuteAndClearingEndsTheSelection) {
    QWidget host;
    host.resize(250, 700);
    auto* panel = dynamic_cast<CRealTradeChartDlg*>(dll_ShowRealDepthDlg(&host, "sssss"));
    ASSERT_NE(panel, nullptr);
    panel->resize(250, 700);
    host.show();
    dll_RealDepthSetSellBuyInfoMode(panel, 0x101);  // only the low byte counts: five levels
    EXPECT_TRUE(panel->fiveLevels());
    EXPECT_EQ(panel->layoutNow().tickRows, 10);
    dll_RealDepthUpdateStockInfo(panel, infoOf("CL1612", "45.00"));
    for (int i = 0; i < 30; ++i)
        dll_RealDepthAddDepthData(panel, tickAt("10:31:" + std::to_string(10 + i), "45.01"));
    EXPECT_EQ(panel->ticks().at(1).time.substr(0, 2), "C#");
    // A double-click in the tick list selects a row; keys move it; a clear ends the selection.
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(100, 290 + 190 + 45));
    ASSERT_TRUE(panel->ticks().selecting());
    pressKey(panel, 38);
    panel->grab();  // the key is acted on at the paint
    dll_RealDepthClearSelectStatus(panel);
    EXPECT_FALSE(panel->ticks().selecting());
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(100, 290 + 190 + 45));
    dll_RealDepthClearDepthData(panel);
    EXPECT_FALSE(panel->ticks().selecting());
    pressKey(panel, 40);
    panel->grab();
    // Another contract: its first tick starts a minute even within the same minute.
    dll_RealDepthAddDepthData(panel, tickAt("10:31:59", "45.01"));
    dll_RealDepthUpdateStockInfo(panel, infoOf("GC1612", "1280.0"));
    dll_RealDepthAddDepthData(panel, tickAt("10:31:59", "1280.5"));
    EXPECT_EQ(panel->ticks().at(1).time, "P#10:31:59");
    EXPECT_EQ(panel->code(), "GC1612");
}

// A best price of four digits and two decimals is drawn whole in its box (x 45 to W/2) in both
// level modes: no ink in the box's left column, where a first digit cut at the edge would stand.
TEST(Depthix, AFourDigitBestPriceKeepsItsFirstDigit) {
    struct Band {
        int mode, top, bottom;  // a best price's rows
    };
    for (const Band band :
         {Band{0, 35, 60}, Band{0, 65, 90}, Band{1, 133, 160}, Band{1, 168, 194}}) {
        QWidget host;
        auto* panel = dynamic_cast<CRealTradeChartDlg*>(dll_ShowRealDepthDlg(&host, "sssss"));
        ASSERT_NE(panel, nullptr);
        panel->resize(250, 700);
        dll_RealDepthSetSellBuyInfoMode(panel, band.mode);
        const int precision = 2;
        dll_RealDepthSetPrecision(panel, &precision);
        dll_RealDepthUpdateStockInfo(panel, infoOf("GC1612", "1234.60"));
        DepthLevels levels;
        for (auto* side :
             {&levels.sellPrices, &levels.sellVolumes, &levels.buyPrices, &levels.buyVolumes})
            side->fill("---");
        levels.sellPrices[4] = "1234.60";
        levels.buyPrices[0] = "1234.50";
        dll_RealDepthUpdateSellBuyParam(panel, levels);
        const QImage image = panel->grab().toImage();
        if (band.mode == 1) testing_support::keepPicture(*panel, "depth-four-digits.png");
        int left = -1;  // the first column of ink right of the caption
        for (int x = 40; x < 125 && left < 0; ++x)
            for (int y = band.top; y < band.bottom; ++y)
                if (image.pixelColor(x, y) != QColor(Qt::black)) left = x;
        EXPECT_GT(left, 45) << "mode " << band.mode << ", rows from " << band.top;
        EXPECT_LT(left, 60) << "mode " << band.mode << ", rows from " << band.top;
    }
}

// A panel of 250 x 700 showing `levels` and `info` in `mode` (0 one level, 1 five levels), with
// prices to two decimals, as the host fills it.
QImage panelShowing(const DepthLevels& levels, const DepthStockInfo& info, int mode) {
    QWidget host;
    auto* panel = dynamic_cast<CRealTradeChartDlg*>(dll_ShowRealDepthDlg(&host, "sssss"));
    panel->resize(250, 700);
    dll_RealDepthSetSellBuyInfoMode(panel, mode);
    const int precision = 2;
    dll_RealDepthSetPrecision(panel, &precision);
    dll_RealDepthUpdateStockInfo(panel, info);
    dll_RealDepthUpdateSellBuyParam(panel, levels);
    return panel->grab().toImage();
}

DepthLevels levelsOf(const std::string& buyPrice, const std::string& buyVolume) {
    DepthLevels levels;
    for (auto* side :
         {&levels.sellPrices, &levels.sellVolumes, &levels.buyPrices, &levels.buyVolumes})
        side->fill("---");
    levels.buyPrices.fill(buyPrice);
    levels.buyVolumes.fill(buyVolume);
    return levels;
}

// The ink of a box: its non-black pixels white, the rest black.
QImage inkOf(const QImage& image, const QRect& box) {
    QImage ink = image.copy(box).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            ink.setPixelColor(x, y, ink.pixelColor(x, y) == Qt::black ? Qt::black : Qt::white);
    return ink;
}

// What the host has not got shows as the panel's placeholders: an empty or "---" volume as "0",
// an empty price as "---", in either level mode.
TEST(Depthix, EmptyLevelsShowTheirPlaceholders) {
    const DepthStockInfo info = infoOf("CL1612", "45.00");
    const struct {
        const char* what;
        DepthLevels given, shownAs;
    } cases[] = {
        {"empty volume", levelsOf("45.01", ""), levelsOf("45.01", "0")},
        {"--- volume", levelsOf("45.01", "---"), levelsOf("45.01", "0")},
        {"empty price", levelsOf("", "3"), levelsOf("---", "3")},
    };
    for (const auto& c : cases)
        for (const int mode : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (mode == 1 ? ", five levels" : ", one level"));
            const QImage given = panelShowing(c.given, info, mode);
            EXPECT_EQ(given, panelShowing(c.shownAs, info, mode));
            EXPECT_NE(given, panelShowing(levelsOf("45.01", "7"), info, mode));  // it is drawn
        }
}

// The quote block's 幅度 is the change with two decimals and "%"; "---" is shown without "%", in
// grey like the other figures the host has not got. Each is compared with a value shown verbatim
// in the same font and box one row away (总手 below, 最新 two rows up).
TEST(Depthix, ThePercentChangeShowsTwoDecimalsAndPercentOrDashes) {
    QWidget host;
    auto* panel = dynamic_cast<CRealTradeChartDlg*>(dll_ShowRealDepthDlg(&host, "sssss"));
    panel->resize(250, 700);
    const int b = panel->layoutNow().depthBottom;
    const auto leftValue = [b](int row) { return QRect(35, b + 5 + 20 * row, 80, 20); };
    DepthStockInfo info = infoOf("CL1612", "---");
    info.texts[kInfoChangePct] = "1.234";
    info.texts[kInfoVolume] = "1.23%";
    QImage image = panelShowing(levelsOf("---", "---"), info, 0);
    const QImage blank = inkOf(panelShowing(levelsOf("---", "---"), {}, 0), leftValue(3));
    ASSERT_NE(inkOf(image, leftValue(3)), blank);  // the box holds the figure
    EXPECT_EQ(inkOf(image, leftValue(2)), inkOf(image, leftValue(3)));
    info.texts[kInfoChangePct] = "---";
    image = panelShowing(levelsOf("---", "---"), info, 0);
    EXPECT_EQ(image.copy(leftValue(2)), image.copy(leftValue(0)));  // "---" in grey, as 最新's
    EXPECT_NE(inkOf(image, leftValue(2)), inkOf(image, leftValue(3)));
}

TEST(Depthix, ASmallPanelHasNoTickRowsAndStillPaints) {
    QWidget host;
    auto* panel = dynamic_cast<CRealTradeChartDlg*>(dll_ShowRealDepthDlg(&host, "sssss"));
    panel->resize(250, 300);
    dll_RealDepthSetSellBuyInfoMode(panel, 1);
    EXPECT_EQ(panel->layoutNow().tickRows, 0);
    for (int i = 0; i < 5; ++i)
        dll_RealDepthAddDepthData(panel, tickAt("10:00:0" + std::to_string(i), "1"));
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(100, 290 - 5));
    EXPECT_FALSE(panel->ticks().selecting());
    EXPECT_FALSE(panel->grab().toImage().isNull());
    Dll_RealDepthPreTranslateMessage(nullptr, nullptr);  // a panel that is gone: nothing happens
}

}  // namespace
