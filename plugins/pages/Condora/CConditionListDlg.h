#pragma once

#include <QWidget>

class CTabCtrlEx;

// Conditional orders: the tabs "条件单" (waiting orders) and "已触发的条件单" (triggered ones),
// each a row of buttons over a list. A layout: its buttons have no actions.
class CConditionListDlg : public QWidget {
  public:
    explicit CConditionListDlg(QWidget* parent);
    CTabCtrlEx& tabs() { return *tabs_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    CTabCtrlEx* tabs_;
};
