/*
 * Gives the pages their shared look: a font maker, plus set-up functions that style buttons, lists
 * and tab strips in place with the shared frame colour and centred single-line text.
 */
#include "plugins/pages/common/PageLook.h"

#include "platform/gui/Fonts.h"
#include "widgets/CLayerButton.h"
#include "widgets/CListCtrlEx.h"
#include "widgets/CTabCtrlEx.h"

namespace pagelook {

QFont pageFont() {
    // Makes a new 9-point "宋体" font on each call; every widget styled here uses it.
    return platform::desktopFont(QStringLiteral("宋体"), 9);
}

CLayerButton* pageButton(const QString& caption, QWidget* parent) {
    auto* button = new CLayerButton(caption, parent);
    button->setStyle(0);
    button->setFrameMode(2);
    button->setBackground(kButtonFill);
    button->setTextColour(0x000000);
    button->setTextFormat(kTextCentredLine);
    button->setButtonFont(pageFont());
    return button;
}

// Uses the same style and frame mode as a page button but its own fill and font. The text colour
// is left to SideTab::apply.
CLayerButton* sideTabButton(const QString& caption, QWidget* parent) {
    auto* button = new CLayerButton(caption, parent);
    button->setStyle(0);
    button->setFrameMode(2);
    button->setBackground(kSideTabFill);
    button->setButtonFont(platform::desktopFont(QStringLiteral("宋体"), -12, true));
    return button;
}

void setUpList(CListCtrlEx& list) {
    list.setCellTextFormat(kTextCentredLine);
    list.setSelectionLook(0);
    list.setSelectionColour(0xA0E9FC);
    list.setBackground(0xFFFFFF);
    list.setDefaultTextColour(0x000000);
    list.setRowHeight(24);
    list.setCellFont(pageFont());
    list.header().setBackground(0xFFFFFF);
    list.header().setTextColour(0x000000);
    list.header().setLineColour(kFrameColour);
    // The header's custom height matches the 24-pixel row height set above.
    list.header().setCustomHeight(true, 24);
    list.header().setTextFormat(kTextCentredLine);
    list.header().setHeaderFont(pageFont());
    list.setBorder(true, {1, kFrameColour});
}

void setUpTabs(CTabCtrlEx& tabs) {
    tabs.setTabFont(pagelook::pageFont());
    tabs.setPaintLook(2);
    tabs.setNormalTextColour(0x646464);
    tabs.setSelectedTextColour(0x000000);
    tabs.setNormalFill(0xE6E6E6);
    tabs.setSelectedFill(0x3CC7FF);
    tabs.setLowerSelectedFill(0xFFFFFF);
    tabs.setBackground(0xFFFFFF);
    tabs.setFrameColour(pagelook::kFrameColour);
    tabs.setTextFormat(kTextCentredLine);
}

}  // namespace pagelook
