#pragma once

#include "platform/gui/MsgWindow.h"
#include "plugins/candles/core/ChartRecords.h"
#include "plugins/trend/core/TrendModel.h"

#include <QColor>
#include <QImage>

#include <array>
#include <map>
#include <string>

// The intraday trend chart window: the day's minutes as a white price line and a yellow average
// line over a grid centred on the previous close, minute volumes below, a title bar and, on
// demand, a cross-hair with an information box. Everything is painted into an off-screen image.
class CKTrendDlg : public platform::MsgWindow {
  public:
    enum Message : unsigned {
        kButtonBase = 1026,  // title buttons 0..5 without a host: 1026..1031
        kButton1 = kButtonBase,
        kButton2,
        kFullScreenButton,
        kMaxButton,
        kOneLevelButton,
        kFiveLevelsButton,
        kSetHost = 1032,
        kRegister = 1033,
        kAddLive = 1034,
        kAddPacket = 1035,
        kSetHours = 1036,
        kSetTitle = 1037,
        kSetPrecision = 1038,
        kSetOwnMarks = 1039,
    };

    // A text style of the chart: colour, font and caption.
    struct Style {
        QColor colour;
        int height;
        int weight;
        QString face;
        QString caption;
    };

    explicit CKTrendDlg(QWidget* parent = nullptr);

    // For hosts and tests.
    const trend::TrendSeries& series() const { return series_; }
    const trend::MarketHours& hours() const { return hours_; }
    int precision() const { return precision_; }
    bool crossHair() const { return crossHair_; }
    static const std::map<QString, Style>& styles();

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void relayout();
    void titleButton(int index);
    int buttonAt(const QPoint& p) const;
    QFont fontOf(const QString& style, int fallbackSize, int fallbackWeight) const;
    QString price(double value) const;
    QString priceText(const std::string& text) const;
    QColor colourAgainstClose(double value) const;

    void paintFrameAndGrid(QPainter& p, const trend::Grid& prices, const trend::Grid& volumes);
    void paintTimeLines(QPainter& p);
    void paintPriceLabels(QPainter& p, const trend::Grid& grid);
    void paintVolumeLabels(QPainter& p, const trend::Grid& grid);
    void paintSeries(QPainter& p, const trend::Grid& prices);
    void paintTitle(QPainter& p);
    void paintCrossHair(QPainter& p, const trend::Grid& prices);
    void paintPriceTags(QPainter& p, const trend::Grid& prices);
    void paintOwnMarks(QPainter& p, const trend::Grid& prices);

    trend::TrendSeries series_;
    trend::MarketHours hours_ = trend::marketHours("06:00", "05:00");
    trend::TrendLayout layout_;
    std::array<unsigned, 6> notifications_{};
    platform::MessageSink* host_ = nullptr;
    int precision_ = 5;
    ChartTitleInfo title_;
    std::vector<ChartOrderMark> ownMarks_;
    bool drawing_ = false;  // the series is drawn (after a packet with minutes or a first price)
    bool crossHair_ = false;
    QPoint mouse_{-1, -1};
    int area_ = -1;
    int hoveredButton_ = -1;
    std::vector<trend::TrendPoint> points_;
};
