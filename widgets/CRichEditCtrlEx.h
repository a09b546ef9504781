#pragma once

#include "widgets/ColouredBorder.h"

#include <QTextEdit>

// A rich edit with a coloured border.
class CRichEditCtrlEx : public QTextEdit {
  public:
    explicit CRichEditCtrlEx(QWidget* parent = nullptr);
    void setBorder(int width, common::ColorRef colour);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ColouredBorder border_{1, 0x000000};
};
