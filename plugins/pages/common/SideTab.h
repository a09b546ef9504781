#pragma once

#include "common/ColorRef.h"

#include <QString>

class CLayerButton;
class QWidget;

// A side tab button of a list page: a narrow button whose caption stacks vertically, enabled and
// highlighted as the host says.
struct SideTab {
    QString caption;
    CLayerButton* button = nullptr;
    bool enabled = true;
    bool highlighted = true;

    SideTab(const QString& text, QWidget* parent);
    // Applies the flags: enabled or not, and the text (and fill) of a highlighted tab or not.
    void apply(common::ColorRef litText, common::ColorRef dimText, common::ColorRef litFill,
               common::ColorRef dimFill);
};
