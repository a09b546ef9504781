#pragma once

#include "platform/gui/MsgWindow.h"
#include "plugins/pages/core/DeskRecords.h"

class CLayerButton;
class QComboBox;
class QLabel;
class QLineEdit;

// The order form: side, price type (市价/限价/条件止损价), quantity, the contract followed, price,
// and the contract's ask and bid. Its numbers are checked here; Enter or "下单" sends one action
// (1275) and the button stays off until the host answers (1225). A quote of the contract followed
// (1224) never touches what the trader types; another contract replaces the price.
class COrderDlg : public platform::MsgWindow {
  public:
    COrderDlg(QWidget* parent, platform::MessageSink* desk, platform::MessageSink* host);

    QComboBox& side() { return *side_; }
    QComboBox& priceType() { return *priceType_; }
    QLineEdit& quantity() { return *quantity_; }
    QLineEdit& price() { return *price_; }
    CLayerButton& submitButton() { return *submit_; }
    QString problem() const;  // the message shown next to a field, or empty
    QString notice() const;   // what the host said of the last order
    QString askText() const;  // the ask as shown
    bool folded() const { return folded_; }

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    void submit();
    void follow(const OrderEntryContract& contract);
    void showProblem(const QString& text, QWidget* beside);

    platform::MessageSink* desk_;
    platform::MessageSink* host_;
    OrderEntryContract contract_;
    OrderForm form_;
    QComboBox* side_;
    QComboBox* priceType_;
    QLineEdit* quantity_;
    QLineEdit* name_;
    QLineEdit* price_;
    QLabel* ask_;
    QLabel* bid_;
    QLabel* problem_;
    QLabel* notice_;
    CLayerButton* submit_;
    CLayerButton* fold_;
    bool folded_ = false;
    bool waiting_ = false;  // an action went out and the host has not answered yet
};
