// candles_demo [bars] [period]: a chart of generated bars with a live update every 200 ms.
#include "platform/gui/Fonts.h"
#include "plugins/candles/Candlix.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

// Builds `bars` bars of a random walk starting at 45.0, `period` minutes apart, and wraps them
// with makePacket, passing the period as text.
StockTradePacket* generatedPacket(int bars, int period) {
    std::vector<StockTradeNode> nodes(static_cast<std::size_t>(bars));
    // A fixed seed gives the same bars on every run.
    std::mt19937 random(7);
    double close = 45.0;
    for (int i = 0; i < bars; ++i) {
        StockTradeNode& node = nodes[static_cast<std::size_t>(i)];
        // A period of 0 still advances one minute per bar.
        const int minutes = i * std::max(1, period);
        char label[32];
        // Months are counted as 28 days, so a label's day stays between 1 and 28 and its month
        // between 1 and 12.
        std::snprintf(label, sizeof label, "2015%02d%02d %02d:%02d:00",
                      1 + minutes / (24 * 60 * 28) % 12, 1 + minutes / (24 * 60) % 28,
                      minutes / 60 % 24, minutes % 60);
        const double open = close;
        // Each close moves from its open by a whole number of hundredths between -0.20 and +0.20,
        // and never goes below 1.0.
        close = std::max(1.0, open + (static_cast<int>(random() % 41) - 20) * 0.01);
        node.label = label;
        node.open = std::to_string(open);
        node.close = std::to_string(close);
        // High and low reach up to 0.09 beyond the larger and the smaller of open and close.
        node.high = std::to_string(std::max(open, close) + (random() % 10) * 0.01);
        node.low = std::to_string(std::min(open, close) - (random() % 10) * 0.01);
        node.volume = std::to_string(100 + random() % 900);
    }
    return makePacket("CL1612", "Crude", std::to_string(period), nodes);
}

namespace {

constexpr const char* kUsage =
    "usage: candles_demo [bars] [period]\n"
    "  bars    how many generated bars to load (default 300, at least 1)\n"
    "  period  minutes per bar: 1, 3, 5, 15, 30, 60, 120, or 0 for daily bars (default 5)\n";

// A whole decimal number within [least, most], or nothing.
std::optional<int> wholeNumber(const char* text, int least, int most) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Rejects empty text, trailing characters and values outside the range; strtol's long is
    // checked before it is narrowed to int.
    if (end == text || *end != '\0' || v < least || v > most) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    // A missing argument takes its default; a bad one leaves an empty optional, and the usage then
    // goes to stderr with exit status 2.
    const std::optional<int> bars = argc > 1 ? wholeNumber(argv[1], 1, 5'000'000) : 300;
    const std::optional<int> period = argc > 2 ? wholeNumber(argv[2], 0, 1440) : 5;
    if (!bars || !period || argc > 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    QWidget host;
    host.resize(1000, 700);
    host.setWindowTitle(QStringLiteral("Candlix"));
    QWidget* chart = dll_ShowKChartDlg(&host);
    chart->resize(host.size());
    const int precision = 2;
    dll_KChartSetPrecision(chart, &precision);
    dll_KChartAddPacket(chart, generatedPacket(*bars, *period));
    ChartTitleInfo title;
    title.texts = {"", std::to_string(*period), "", "45.20", "45.00", "45.60", "44.80", "45.10"};
    dll_KChartSetTitleInfo(chart, &title);
    host.show();
    double last = 45.0;
    std::mt19937 random(9);
    QTimer live;
    // Every 200 ms the last price moves by up to five hundredths either way, floored at 1.0, and
    // is added as a flat bar with the same label and volume 5 each time.
    QObject::connect(&live, &QTimer::timeout, [&] {
        last = std::max(1.0, last + (static_cast<int>(random() % 11) - 5) * 0.01);
        auto* node = new StockTradeNode;
        node->label = "20150130 23:59:00";
        node->open = node->high = node->low = node->close = std::to_string(last);
        node->volume = "5";
        dll_KChartAddData(chart, node);
    });
    live.start(200);
    return app.exec();
}
