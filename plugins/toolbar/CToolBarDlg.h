/*
 * Declares a two-image toolbar button and the toolbar window that holds twelve of them. A button's
 * look depends on two flags. checked_ is set only through setChecked, which the window calls.
 * hover_ is set by the enter and leave events. The button shows its hover image while either flag
 * is set. The window receives the host's register, set-host and check commands as the three
 * message numbers below, and stores the registered numbers and the host pointer for its click
 * handler.
 */
#pragma once

#include "platform/gui/MsgWindow.h"

#include <QAbstractButton>
#include <QImage>
#include <array>

// One toolbar button: its normal image, or its hover image while checked or hovered.
class CToolbarButton : public QAbstractButton {
  public:
    CToolbarButton(QImage normal, QImage hover, QWidget* parent);
    // This setChecked hides the base class's and only repaints; it leaves the button's own
    // checkable state untouched.
    void setChecked(bool on) {
        checked_ = on;
        update();
    }
    bool isCheckedShown() const { return checked_ || hover_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    QSize sizeHint() const override { return normal_.size(); }

  private:
    QImage normal_, hover_image_;
    bool checked_ = false;
    bool hover_ = false;
};

// The toolbar window.
class CToolBarDlg : public platform::MsgWindow {
  public:
    // The numbers lie above 1024, clear of the platform's reserved range when delivered through
    // send.
    enum Message : unsigned {
        kRegister = 1025,  // wParam button index, lParam the message it sends
        kSetHost = 1026,   // wParam MessageSink*
        kCheck = 1027,     // wParam button index, lParam 1 checked
    };
    static constexpr int kButtons = 12;
    // Button 7 is created and laid out as a slot, but it is never made visible.
    static constexpr int kHiddenButton = 7;

    explicit CToolBarDlg(QWidget* parent);
    // No bounds check here: index must be 0 to 11.
    CToolbarButton& button(int index) { return *buttons_[static_cast<size_t>(index)]; }
    int checkedIndex() const { return checked_; }

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

  private:
    void layoutButtons();
    void clicked(int index);
    void check(int index, int flag);

    // buttons_ is filled in the constructor and never changes afterwards. messages_ holds zeros
    // until kRegister stores a number.
    std::array<CToolbarButton*, kButtons> buttons_{};
    std::array<unsigned, kButtons> messages_{};
    platform::MessageSink* host_ = nullptr;
    // -1 until the constructor's first check call.
    int checked_ = -1;
};
