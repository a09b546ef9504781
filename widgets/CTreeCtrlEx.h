#pragma once

#include "widgets/ColouredBorder.h"

#include <QTreeWidget>

// A tree with a coloured border (width 1, black by default).
class CTreeCtrlEx : public QTreeWidget {
  public:
    explicit CTreeCtrlEx(QWidget* parent = nullptr);
    void setBorder(int width, common::ColorRef colour);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ColouredBorder border_{1, 0x000000};
};
