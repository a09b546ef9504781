#pragma once

#include "widgets/ColouredBorder.h"

#include <QLineEdit>

// An edit with its own text and background colours, alignment and a coloured border; masked, it
// shows "*" for each character. Each setter returns the previous value.
class CEditEx : public QLineEdit {
  public:
    explicit CEditEx(QWidget* parent = nullptr);

    common::ColorRef setTextColour(common::ColorRef c);
    common::ColorRef setBorderColour(common::ColorRef c);
    int setTextAlignment(int flags);
    int setBorderWidth(int width);
    bool setTransparentBackground(bool transparent);
    common::ColorRef setBackgroundColour(common::ColorRef c);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void applyColours();

    ColouredBorder border_{1, 0xB99D7F};
    common::ColorRef text_ = 0x000000;
    common::ColorRef background_ = 0xFFFFFF;
    int alignment_ = 0;
    bool transparent_ = true;
};
