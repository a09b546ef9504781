#pragma once

#include "common/ColorRef.h"

#include <QFont>
#include <QString>

class CLayerButton;
class CListCtrlEx;
class CTabCtrlEx;
class QWidget;

// The look the desk's pages share: the 9-point "宋体" font, the page buttons, the side tab buttons
// whose caption stacks vertically, and the list set up as the list pages have it.
namespace pagelook {

inline constexpr common::ColorRef kFrameColour = 0xB99D7F;
inline constexpr common::ColorRef kButtonFill = 0xEBF5F5;
inline constexpr common::ColorRef kSideTabFill = 0xDCE4E4;

QFont pageFont();
CLayerButton* pageButton(const QString& caption, QWidget* parent);
CLayerButton* sideTabButton(const QString& caption, QWidget* parent);
void setUpList(CListCtrlEx& list);
// The tab strip of the pages that hold tabs (conditional orders, queries).
void setUpTabs(CTabCtrlEx& tabs);

}  // namespace pagelook
