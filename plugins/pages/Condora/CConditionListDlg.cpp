/*
 * Builds the conditional orders page as a tab control holding two ButtonListPage tabs, one for
 * waiting orders and one for triggered ones. Each tab gets its buttons with fixed x and width, its
 * export threshold and its columns up front. ButtonListPage creates its widgets once in its
 * constructor and places them only on resize. The outer page just paints white and stretches the
 * tab control over itself, so each tab does its own layout.
 */
#include "plugins/pages/Condora/CConditionListDlg.h"

#include "plugins/pages/Condora/Condora.h"
#include "plugins/pages/common/PageLook.h"
#include "widgets/CLayerButton.h"
#include "widgets/CListCtrlEx.h"
#include "widgets/CTabCtrlEx.h"

#include <QPainter>

#include <vector>

namespace {

// A row of buttons at y = 5 over a list from y = 30; the last button (the export) keeps to the
// right edge, or to `exportLeftWhenNarrow` on a page narrower than `narrowBelow`.
class ButtonListPage : public QWidget {
  public:
    // Where one button sits: its left edge and width in pixels, while resizeEvent fixes the top at
    // 5 and the height at 18.
    struct Button {
        const char* caption;
        int x;
        int width;
    };
    ButtonListPage(QWidget* parent, std::vector<Button> buttons, int exportLeftWhenNarrow,
                   int narrowBelow, const std::vector<std::pair<const char*, int>>& columns)
        : QWidget(parent),
          buttons_(std::move(buttons)),
          exportLeftWhenNarrow_(exportLeftWhenNarrow),
          narrowBelow_(narrowBelow),
          list_(new CListCtrlEx(this)) {
        // widgets_ is filled in the order of buttons_, so resizeEvent can pair the two by index.
        for (const Button& b : buttons_)
            widgets_.push_back(pagelook::pageButton(QString::fromUtf8(b.caption), this));
        exportButton_ = pagelook::pageButton(QStringLiteral("导出"), this);
        pagelook::setUpList(*list_);
        for (std::size_t c = 0; c < columns.size(); ++c)
            list_->insertColumn(static_cast<int>(c), QString::fromUtf8(columns[c].first),
                                columns[c].second);
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
    void resizeEvent(QResizeEvent*) override {
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            widgets_[i]->setGeometry(buttons_[i].x, 5, buttons_[i].width, 18);
        // Below narrowBelow the export stays at exportLeftWhenNarrow, and from there on it follows
        // the right edge. For the waiting tab (240, 296), a width of 295 puts it at 240 and a
        // width of 296 at 241, so it never jumps left and never covers "立即下单", which ends at 235.
        exportButton_->setGeometry(width() < narrowBelow_ ? exportLeftWhenNarrow_ : width() - 55, 5,
                                   50, 18);
        // The list fills the page below the button row, and its height is clamped at 0 on a page
        // shorter than 30.
        list_->setGeometry(0, 30, width(), std::max(0, height() - 30));
    }

  private:
    std::vector<Button> buttons_;
    std::vector<CLayerButton*> widgets_;
    CLayerButton* exportButton_ = nullptr;
    int exportLeftWhenNarrow_;
    int narrowBelow_;
    CListCtrlEx* list_;
};

}  // namespace

CConditionListDlg::CConditionListDlg(QWidget* parent)
    : QWidget(parent), tabs_(new CTabCtrlEx(this)) {
    pagelook::setUpTabs(*tabs_);
    tabs_->setPageMargins({1, 24, 1, 1});
    const std::vector<std::pair<const char*, int>> waitingColumns = {
        {"状态", 100},     {"条件", 100},           {"下单价格", 100},
        {"下单数量", 100}, {"止损/浮动/止盈", 100}, {"自动撤单", 100},
        {"重新下单", 100}, {"有效期", 100},         {"名称", 100}};
    const std::vector<std::pair<const char*, int>> triggeredColumns = {
        {"触发时间", 130}, {"条件", 100},           {"下单价格", 100},
        {"下单数量", 100}, {"止损/浮动/止盈", 100}, {"自动撤单", 100},
        {"重新下单", 100}, {"触发方式", 100},       {"名称", 100}};
    tabs_->insertTab(
        0, QStringLiteral("条件单"),
        new ButtonListPage(
            tabs_, {{"暂停", 0, 50}, {"修改", 55, 50}, {"删除", 110, 50}, {"立即下单", 165, 70}},
            240, 296, waitingColumns));
    // Its single button ends at 70, so the export sits at 75 until the page is 131 wide, where
    // width - 55 gives 76.
    tabs_->insertTab(1, QStringLiteral("已触发的条件单"),
                     new ButtonListPage(tabs_, {{"全部删除", 0, 70}}, 75, 131, triggeredColumns));
    tabs_->setCurrentIndex(0);
}

void CConditionListDlg::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::white);
}

void CConditionListDlg::resizeEvent(QResizeEvent*) {
    tabs_->setGeometry(rect());
}

QWidget* Dll_ShowConditionListDlg(QWidget* parent, platform::MessageSink*) {
    auto* page = new CConditionListDlg(parent);  // owned by its parent window
    page->show();
    return page;
}
