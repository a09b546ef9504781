#pragma once

#include "widgets/ColouredBorder.h"

#include <QDateEdit>

// A date picker whose border strips are always painted in the chosen colour.
class CGuiDateTimeCtrl : public QDateEdit {
  public:
    explicit CGuiDateTimeCtrl(QWidget* parent = nullptr);
    void setBorder(int width, common::ColorRef colour);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ColouredBorder border_{1, 0x000000};
};
