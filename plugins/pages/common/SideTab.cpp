/*
 * Makes side tab buttons whose caption is stacked one character to a line, and applies the tab's
 * enabled and highlighted flags to the button's state and colours.
 */
#include "plugins/pages/common/SideTab.h"

#include "plugins/pages/common/PageLook.h"
#include "widgets/CLayerButton.h"

namespace {

// One character a line: the caption stands in the narrow button.
QString stacked(const QString& text) {
    // For "买入" the result is "买\n入"; an empty caption stays empty.
    QString lines;
    for (const QChar c : text) {
        if (!lines.isEmpty()) lines += QLatin1Char('\n');
        lines += c;
    }
    return lines;
}

}  // namespace

SideTab::SideTab(const QString& text, QWidget* parent)
    : caption(text), button(pagelook::sideTabButton(stacked(text), parent)) {}

void SideTab::apply(common::ColorRef litText, common::ColorRef dimText, common::ColorRef litFill,
                    common::ColorRef dimFill) {
    button->setEnabled(enabled);
    button->setTextColour(highlighted ? litText : dimText);
    button->setBackground(highlighted ? litFill : dimFill);
}
