/*
 * Builds today's trades page on the shared list page base. The base gets the columns, the row and
 * selection messages and the export names, and this class adds three grouping radios and a refresh
 * button. The radios share one set of images drawn in code. A click on any radio or on refresh
 * passes its caption, converted to GBK, to tellHost with the trades command. Only the first radio
 * is shown, so refresh is laid over the place of the second.
 */
#include "plugins/pages/Fillora/CDealDlg.h"

#include "platform/gui/BackBuffer.h"
#include "platform/gui/QtText.h"
#include "plugins/pages/Fillora/Fillora.h"
#include "plugins/pages/common/PageLook.h"
#include "plugins/pages/core/DeskChannel.h"
#include "widgets/CGuiRadioButton.h"
#include "widgets/CLayerButton.h"
#include "widgets/CListCtrlEx.h"

#include <QApplication>
#include <QPainter>

#include <array>

using pages::ColourRule;

namespace {

// The grouping radios' six images, 16 x 16 in the order CGuiRadioButton::Image names them: a
// white ring, blue-rimmed under the mouse and grey-filled while pressed, with a dark dot when
// checked.
std::array<QImage, 6> radioImages() {
    std::array<QImage, 6> images;
    for (int i = 0; i < 6; ++i) {
        // The first three images are the checked ones and i % 3 picks the state, so i = 4 is an
        // unchecked ring under the mouse.
        const bool checked = i < 3;
        const int state = i % 3;  // normal, hover, pressed
        // Made at the application's device pixel ratio so the 16 x 16 image keeps its detail on
        // high density screens.
        QImage image = platform::imageAtRatio(QSize(16, 16), qApp->devicePixelRatio(),
                                              QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(state == 1 ? QColor(51, 153, 255) : QColor(112, 112, 112), 1));
        p.setBrush(state == 2 ? QColor(204, 228, 247) : QColor(255, 255, 255));
        // The ring is inset by half a pixel, so its 1 pixel pen covers whole pixels instead of
        // blurring across two.
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        if (checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(33, 33, 33));
            p.drawEllipse(QRectF(5, 5, 6, 6));
        }
        images[static_cast<std::size_t>(i)] = image;
    }
    return images;
}

}  // namespace

CDealDlg::CDealDlg(QWidget* parent, platform::MessageSink* host)
    : CListPageDlg(parent, host,
                   {{{"成交时间", 130},
                     {"名称", 100},
                     {"代码", 100},
                     {"买卖", 100, ColourRule::BuySell},
                     {"成交均价", 100},
                     {"手数", 100},
                     {"委托号", 100}},
                    desk::kTradesRows,
                    desk::kTradesSelected,
                    "DealFile",
                    "Deal files(*.txt)|*.txt|All files(*.*)|*.*||"}),
      refresh_(pagelook::pageButton(QStringLiteral("刷新"), this)) {
    const QString captions[3] = {QStringLiteral("成交明细"), QStringLiteral("按委托汇总"),
                                 QStringLiteral("按合约汇总")};
    const std::array<QImage, 6> images = radioImages();
    for (std::size_t i = 0; i < groupings_.size(); ++i) {
        auto* radio = new CGuiRadioButton(captions[i], this);
        radio->setFont(pagelook::pageFont());
        radio->setImages(images);
        radio->setTransparent(true);
        // Radios 1 and 2 are created and laid out but stay hidden. Only the first starts visible
        // and checked.
        radio->setVisible(i == 0);
        radio->setSelected(i == 0);
        // A click, even on the radio already checked, makes it the only one and tells the host.
        connect(radio, &QAbstractButton::clicked, this, [this, i] {
            for (std::size_t j = 0; j < groupings_.size(); ++j) groupings_[j]->setSelected(j == i);
            tellHost(desk::kTradesCommand, platform::toGbk(groupings_[i]->text()));
        });
        groupings_[i] = radio;
    }
    connect(refresh_, &QAbstractButton::clicked, this,
            [this] { tellHost(desk::kTradesCommand, platform::toGbk(QStringLiteral("刷新"))); });
}

void CDealDlg::layoutControls() {
    const int w = width(), h = height();
    groupings_[0]->setGeometry(0, 5, 85, 18);
    groupings_[1]->setGeometry(85, 5, 95, 18);
    groupings_[2]->setGeometry(180, 5, 95, 18);
    // Refresh takes x = 85, the place of the hidden second radio.
    refresh_->setGeometry(85, 5, 50, 18);
    // The export follows the right edge above a width of 390 and stays at 335 otherwise. At a
    // width of 391 it sits at 336, so it never moves left over refresh, which ends at 135.
    exportButton().setGeometry(w > 390 ? w - 55 : 335, 5, 50, 18);
    list().setGeometry(0, 30, w, std::max(0, h - 30));
}

QWidget* CallFillora(QWidget* desk, platform::MessageSink* host) {
    auto* page = new CDealDlg(desk, host);  // owned by the desk window
    page->show();
    return page;
}
