#pragma once

#include "common/ColorRef.h"

#include <QWidget>

// The trade panel below the board: the desk with its pages fills it, and under the desk's header
// it keeps the notice line, the account line and the contract. It is docked, hidden or floating.
class CTradeDlg : public QWidget {
  public:
    explicit CTradeDlg(QWidget* parent = nullptr);
    void setNotice(const QString& text, common::ColorRef colour);
    void setAccountLine(const QString& text);
    void setContractName(const QString& name);
    QString contractName() const { return contract_; }
    QString notice() const { return notice_; }
    // A floating panel is moved by dragging its top strip (30 pixels, not its right 80); presses
    // on the desk's header that the desk leaves reach the panel.
    void setFloating(bool floating) { floating_ = floating; }
    bool floating() const { return floating_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Enter or Esc that no page took ends in the panel: it never switches the view above it.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString notice_;
    common::ColorRef noticeColour_ = 0x969696;
    QString account_;
    QString contract_ = QStringLiteral("---");
    bool floating_ = false;
    bool dragging_ = false;
    QPoint dragFrom_;
};
