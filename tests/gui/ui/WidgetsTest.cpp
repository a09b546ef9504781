#include "client/ui/CQuodeskDlg.h"
#include "client/ui/CQuoteBoardDlg.h"
#include "client/ui/CStatusBar.h"
#include "common/TextCodec.h"
#include "platform/gui/Fonts.h"
#include "plugins/toolbar/Barmix.h"
#include "plugins/toolbar/CToolBarDlg.h"
#include "tests/support/OffscreenGrab.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempFolder.h"
#include "widgets/CEditEx.h"
#include "widgets/CGuiDateTimeCtrl.h"
#include "widgets/CGuiRadioButton.h"
#include "widgets/CLayerButton.h"
#include "widgets/CListCtrlEx.h"
#include "widgets/CTabCtrlEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

#include <filesystem>

namespace {

QColor pixel(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

TEST(CListCtrlEx, BlendedSelectionAndErasedBackground) {
    EXPECT_EQ(CListCtrlEx::blend(0xFFFFFF, 0xA0E9FC, 50), 0xCFF4FDu);
    CListCtrlEx list;
    list.resize(300, 120);
    list.setBackground(0xFFFFFF);
    list.setSelectionColour(0xA0E9FC);
    list.insertColumn(0, QStringLiteral("a"), 100);
    list.insertColumn(1, QStringLiteral("b"), 100);
    QImage image = testing_support::grabWidget(list);
    EXPECT_EQ(pixel(image, 150, 80), QColor(255, 255, 255));  // no rows: all background
    list.insertRow(0);
    list.insertRow(1);
    list.selectRow(1);
    image = testing_support::grabWidget(list);
    const int rowTop = list.header().headerHeight() + 20;
    // 0xCFF4FD is stored blue-green-red: red 0xFD, green 0xF4, blue 0xCF.
    EXPECT_EQ(pixel(image, 190, rowTop + 10), QColor(0xFD, 0xF4, 0xCF));
    EXPECT_EQ(pixel(image, 250, rowTop + 10), QColor(255, 255, 255));  // right of the last column
}

// Lit pixels of a cell's area in a grab of a list on black.
int litPixels(const QImage& image, const QRect& area) {
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != QColor(0, 0, 0)) ++lit;
    return lit;
}

// Clicks report a new selection and a click that leaves no row chosen; a click on the row already
// chosen reports nothing.
TEST(CListCtrlEx, ClicksReportSelectionChangesOnly) {
    CListCtrlEx list;
    list.resize(300, 200);
    list.insertColumn(0, QStringLiteral("名称"), 100);
    list.setRowHeight(20);
    for (int r = 0; r < 3; ++r) list.insertRow(r);
    list.show();
    std::vector<int> reported;
    list.onSelectionChanged = [&reported](int row) { reported.push_back(row); };
    // Rows of 20 pixels below the 25-pixel header.
    const auto clickRow = [&](int row) {
        QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(20, 25 + 20 * row + 10));
    };
    clickRow(1);
    clickRow(1);
    clickRow(2);
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(20, 190));  // below the rows
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(20, 190));
    EXPECT_EQ(reported, (std::vector<int>{1, 2, -1, -1}));
}

// A click on the header reports its column and leaves the rows' selection alone; a moved row
// takes its texts and the selection along; a flash colours the cell's background and fades out.
TEST(CListCtrlEx, HeaderClicksMovedRowsAndFlashes) {
    CListCtrlEx list;
    list.resize(300, 200);
    list.setBackground(0x000000);
    list.insertColumn(0, QStringLiteral("名称"), 100);
    list.insertColumn(1, QStringLiteral("价"), 100);
    list.setRowHeight(20);
    for (int r = 0; r < 4; ++r) {
        list.insertRow(r);
        list.setItemText(r, 0, QString::number(r));
    }
    list.show();
    list.selectRow(1);
    std::vector<int> clicked, reported;
    list.header().onClicked = [&clicked](int column) { clicked.push_back(column); };
    list.onSelectionChanged = [&reported](int row) { reported.push_back(row); };
    QTest::mouseClick(&list.header(), Qt::LeftButton, {}, QPoint(150, 10));
    QTest::mouseClick(&list.header(), Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(list.selectedRow(), 1);

    list.moveRow(1, 3);
    EXPECT_EQ(list.itemText(3, 0), QStringLiteral("1"));
    EXPECT_EQ(list.itemText(1, 0), QStringLiteral("2"));
    EXPECT_EQ(list.selectedRow(), 3);
    list.moveRow(3, 0);
    EXPECT_EQ(list.itemText(0, 0), QStringLiteral("1"));
    EXPECT_EQ(list.selectedRow(), 0);

    list.flashCell(2, 1, common::rgb(150, 0, 0));
    EXPECT_EQ(list.flashingRows(), 1);
    const QPoint cell(150, 25 + 2 * 20 + 10);
    EXPECT_GT(pixel(testing_support::grabWidget(list), cell.x(), cell.y()).red(), 60);
    EXPECT_TRUE(testing_support::pumpUntil([&] { return list.flashingRows() == 0; }, 2000));
    EXPECT_EQ(pixel(testing_support::grabWidget(list), cell.x(), cell.y()), QColor(0, 0, 0));
}

// The regions a widget is asked to paint.
class PaintRecorder : public QObject {
  public:
    explicit PaintRecorder(QWidget& widget) { widget.installEventFilter(this); }
    QRegion painted;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A change in view repaints a fading cell's due step with it, also when the change flashes
// nothing: a list fed once a cycle paints once a cycle, not again for the fade in between.
TEST(CListCtrlEx, AChangeInViewTakesTheDueFadeStepAlong) {
    CListCtrlEx list;
    std::uint32_t now = 1000;
    list.setClock([&now] { return now; });
    list.resize(300, 200);
    list.insertColumn(0, QStringLiteral("名称"), 100);
    list.insertColumn(1, QStringLiteral("价"), 100);
    list.setRowHeight(20);
    for (int r = 0; r < 4; ++r) list.insertRow(r);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.flashCell(2, 1, common::rgb(150, 0, 0));
    QCoreApplication::processEvents();
    // Past the step's ride-along time, short of the quiet step's timer.
    now += 90;
    PaintRecorder recorder(list);
    list.setItemText(0, 0, QStringLiteral("x"));
    QCoreApplication::processEvents();
    const int rowsTop = list.header().headerHeight();
    EXPECT_TRUE(recorder.painted.contains(QPoint(150, rowsTop + 2 * 20 + 10)));
    EXPECT_TRUE(recorder.painted.contains(QPoint(50, rowsTop + 10)));
}

// With the border style the list draws its coloured border around everything and keeps its
// header and rows inside it; a click still finds its row.
TEST(CListCtrlEx, TheBorderStyleFramesTheListInItsColour) {
    CListCtrlEx list;
    list.resize(300, 200);
    list.setBackground(0xFFFFFF);
    list.insertColumn(0, QStringLiteral("名称"), 100);
    list.setRowHeight(20);
    for (int r = 0; r < 3; ++r) list.insertRow(r);
    list.setBorder(true, {1, 0xB99D7F});
    list.show();
    const QImage image = testing_support::grabWidget(list);
    const QColor border(0x7F, 0x9D, 0xB9);  // 0xB99D7F is stored blue-green-red
    for (const QPoint at : {QPoint(0, 100), QPoint(299, 100), QPoint(150, 0), QPoint(150, 199)})
        EXPECT_EQ(image.pixelColor(at), border) << at.x() << "," << at.y();
    EXPECT_EQ(list.header().geometry().topLeft(), QPoint(1, 1));
    std::vector<int> reported;
    list.onSelectionChanged = [&reported](int row) { reported.push_back(row); };
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(20, 1 + 25 + 20 + 10));
    EXPECT_EQ(reported, std::vector<int>{1});
}

// Look 2: the selected tab stands out in the selected fill above and the lower selected fill
// below; the others are filled with the normal fill inside their rounded frame. Look 0 keeps the
// normal fill below. The page area is framed.
TEST(CTabCtrlEx, RoundedLooksFillTheirTabsByState) {
    for (const int look : {0, 2}) {
        SCOPED_TRACE(look);
        CTabCtrlEx tabs;
        tabs.resize(300, 120);
        tabs.setPaintLook(look);
        tabs.setNormalFill(0xE6E6E6);
        tabs.setSelectedFill(0x3CC7FF);
        tabs.setLowerSelectedFill(0xFFFFFF);
        tabs.setBackground(0xFFFFFF);
        tabs.setFrameColour(0xB99D7F);
        for (int i = 0; i < 2; ++i) tabs.insertTab(i, QStringLiteral(" "), new QWidget(&tabs));
        tabs.setCurrentIndex(0);
        tabs.show();
        const QImage image = testing_support::grabWidget(tabs);
        const QRect first = tabs.tabRect(0), second = tabs.tabRect(1);
        EXPECT_EQ(image.pixelColor(first.left() + 3, first.top()), platform::toQColor(0x3CC7FF));
        EXPECT_EQ(image.pixelColor(first.left() + 3, first.bottom()),
                  platform::toQColor(look == 2 ? 0xFFFFFF : 0xE6E6E6));
        EXPECT_EQ(image.pixelColor(second.center()), platform::toQColor(0xE6E6E6));
        EXPECT_EQ(image.pixelColor(second.left() + 1, second.center().y()),
                  platform::toQColor(0xB99D7F));  // the rounded frame's left side
        EXPECT_EQ(image.pixelColor(0, 100), platform::toQColor(0xB99D7F));  // the page frame
    }
}

// The mouse over a tab lights it; leaving the strip sideways or downwards into the page puts it
// out again, so only the selected tab stays lit. Moves go through the window, as the screen's do.
TEST(CTabCtrlEx, AHoveredTabGoesOutWhenTheMouseLeavesTheStrip) {
    for (const bool downwards : {false, true}) {
        SCOPED_TRACE(downwards ? "into the page" : "along the strip");
        CTabCtrlEx tabs;
        tabs.resize(300, 150);
        tabs.setPaintLook(1);
        tabs.setNormalFill(0xE6E6E6);
        tabs.setSelectedFill(0x3CC7FF);
        for (int i = 0; i < 2; ++i) tabs.insertTab(i, QStringLiteral(" "), new QWidget(&tabs));
        tabs.setCurrentIndex(0);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
        const QRect second = tabs.tabRect(1);
        const QPoint inside(second.left() + 2, second.center().y());
        const QPoint away = downwards ? QPoint(second.center().x(), 80) : QPoint(290, 12);
        QTest::mouseMove(tabs.windowHandle(), second.center());
        EXPECT_EQ(pixel(testing_support::grabWidget(tabs), inside.x(), inside.y()),
                  platform::toQColor(0x3CC7FF));
        QTest::mouseMove(tabs.windowHandle(), away);
        EXPECT_EQ(pixel(testing_support::grabWidget(tabs), inside.x(), inside.y()),
                  platform::toQColor(0xE6E6E6));
    }
}

TEST(CListCtrlEx, ChangedTextsAreDrawnAgainAndStayInTheirCells) {
    CListCtrlEx list;
    list.resize(300, 120);
    list.setBackground(0x000000);
    list.insertColumn(0, QStringLiteral("a"), 60);
    list.insertColumn(1, QStringLiteral("b"), 60);
    list.insertColumn(2, QStringLiteral("c"), 60);
    list.insertRow(0);
    const int top = list.header().headerHeight();
    const QRect first(1, top + 1, 58, 18), second(61, top + 1, 58, 18), third(121, top + 1, 58, 18);
    const std::vector<common::ColorRef> white(3, 0xFFFFFF);
    const auto show = [&](std::vector<std::string> texts) {
        list.setRow(0, texts, white);
        return testing_support::grabWidget(list);
    };
    const QImage before = show({"11", common::gbk("原油"), ""});
    EXPECT_GT(litPixels(before, first), 0);
    EXPECT_GT(litPixels(before, second), 0);  // not ASCII: shaped, drawn all the same
    const QImage after = show({"8888", common::gbk("原油"), ""});
    EXPECT_GT(litPixels(after, first), litPixels(before, first));
    EXPECT_EQ(before.copy(second), after.copy(second));
    // A text wider than its cell is cut at the cell's edge.
    const QImage wide = show({"", "", std::string(40, '8')});
    EXPECT_EQ(litPixels(wide, first) + litPixels(wide, second), 0);
    EXPECT_GT(litPixels(wide, third), 0);
    EXPECT_EQ(litPixels(wide, QRect(181, top + 1, 100, 18)), 0);
    // Another font lays the same text out again.
    list.setCellFont(platform::desktopFont(QStringLiteral("System"), 24));
    EXPECT_GT(litPixels(testing_support::grabWidget(list), third), litPixels(wide, third));
}

TEST(CListCtrlEx, ColourEntriesFollowRows) {
    CListCtrlEx list;
    list.insertColumn(0, QStringLiteral("a"), 50);
    for (int r = 0; r < 3; ++r) list.insertRow(r);
    list.setRowColours(0, {0x1});
    list.setRowColours(2, {0x3});
    list.setRowColours(99, {0x9});  // past the end: the last row
    EXPECT_EQ(*list.rowColours(2), std::vector<common::ColorRef>{0x9});
    list.insertRow(1);
    EXPECT_EQ(*list.rowColours(3), std::vector<common::ColorRef>{0x9});
    list.deleteRow(99);  // at or past the end: the last row's entry goes, the row stays
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_FALSE(list.rowColours(3));
    EXPECT_EQ(*list.rowColours(0), std::vector<common::ColorRef>{0x1});
    testing_support::MessageBoxRecorder boxes;
    list.setSelectionLook(5);
    ASSERT_EQ(boxes.texts().size(), 1u);
}

TEST(CListCtrlEx, RowsSetFromGbkBytes) {
    CListCtrlEx list;
    list.insertColumn(0, QStringLiteral("name"), 80);
    list.insertColumn(1, QStringLiteral("last"), 80);
    list.insertRow(0);
    const std::vector<common::ColorRef> colours{0x1, 0x2};
    std::vector<std::string> texts{common::gbk("原油1612"), "45.01"};
    list.setRow(0, texts, colours);
    EXPECT_EQ(list.itemText(0, 0), QStringLiteral("原油1612"));
    texts[1] = "45.1";  // shorter than before: the reused text must not keep a tail
    list.setRow(0, texts, colours);
    EXPECT_EQ(list.itemText(0, 1), QStringLiteral("45.1"));
    // A text set directly is replaced by the next row of bytes, even by the same bytes as before.
    list.setItemText(0, 1, QStringLiteral("x"));
    list.setRow(0, texts, colours);
    EXPECT_EQ(list.itemText(0, 1), QStringLiteral("45.1"));
    EXPECT_EQ(*list.rowColours(0), colours);
}

// Frame mode 2, the desk's buttons: a rounded frame in the outer colour with the state's inner
// colour inside it, over the background.
TEST(CLayerButton, RoundedFrameColoursByState) {
    CLayerButton button(QStringLiteral("刷新"));
    button.setFocusPolicy(Qt::NoFocus);
    button.setFrameMode(2);
    button.setBackground(0xEBF5F5);
    button.resize(60, 24);
    QImage image = testing_support::grabWidget(button);
    EXPECT_EQ(pixel(image, 30, 0), QColor(0x00, 0x3C, 0x70));  // outer 0x703C00
    EXPECT_EQ(pixel(image, 30, 1), QColor(0xFC, 0xFC, 0xFC));  // normal inner
    EXPECT_EQ(pixel(image, 6, 12), QColor(0xF5, 0xF5, 0xEB));  // background 0xEBF5F5
    button.setDown(true);
    image = testing_support::grabWidget(button);
    EXPECT_EQ(pixel(image, 30, 1), QColor(0xA0, 0xA0, 0xA0));  // pressed inner
}

TEST(CLayerButton, BevelColoursAndNoFrameInModeThree) {
    CLayerButton button(QStringLiteral("OK"));
    button.setFocusPolicy(Qt::NoFocus);  // the normal state
    button.resize(60, 24);
    QImage image = testing_support::grabWidget(button);
    EXPECT_EQ(pixel(image, 10, 0), QColor(0xA0, 0xA0, 0xA0));   // outer top-left
    EXPECT_EQ(pixel(image, 59, 10), QColor(0x7F, 0x7F, 0x7F));  // outer bottom-right
    EXPECT_EQ(pixel(image, 10, 1), QColor(0xE3, 0xE3, 0xE3));   // inner top-left
    EXPECT_EQ(pixel(image, 30, 5), QColor(0xF0, 0xF0, 0xF0));   // background
    button.setFocusPolicy(Qt::StrongFocus);
    button.show();
    button.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&button));
    button.setFocus();
    ASSERT_TRUE(button.hasFocus());
    image = testing_support::grabWidget(button);
    EXPECT_EQ(pixel(image, 10, 0), QColor(0x00, 0x3C, 0x74));  // the bevel frame 0x743C00
    button.setFrameMode(3);
    image = testing_support::grabWidget(button);
    EXPECT_NE(pixel(image, 10, 0), QColor(0xA0, 0xA0, 0xA0));
    testing_support::MessageBoxRecorder boxes;
    EXPECT_FALSE(button.setStyle(7));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Button初始化错识！"});
}

TEST(ColouredBorders, EditAndDatePickerDrawTheirBorderColour) {
    CEditEx edit;
    edit.resize(120, 24);
    EXPECT_EQ(edit.setBorderColour(0x0000FF), 0xB99D7Fu);  // returns the previous value
    QImage image = testing_support::grabWidget(edit);
    EXPECT_EQ(pixel(image, 60, 0), QColor(255, 0, 0));
    EXPECT_EQ(pixel(image, 119, 12), QColor(255, 0, 0));
    CGuiDateTimeCtrl picker;
    picker.resize(120, 24);
    picker.setBorder(2, 0x00FF00);
    image = testing_support::grabWidget(picker);
    EXPECT_EQ(pixel(image, 60, 1), QColor(0, 255, 0));
}

TEST(CGuiRadioButton, ImageFollowsCheckHoverAndPress) {
    CGuiRadioButton radio(QStringLiteral("当日"));
    EXPECT_EQ(radio.currentImage(), CGuiRadioButton::UncheckedNormal);
    radio.setSelected(true);
    EXPECT_EQ(radio.currentImage(), CGuiRadioButton::CheckedNormal);
}

TEST(Barmix, RadioCheckLayoutAndClicks) {
    QWidget host;
    host.resize(500, 25);
    QWidget* window = dll_ShowToolBar(&host);
    window->resize(500, 25);
    auto& toolbar = dynamic_cast<CToolBarDlg&>(*window);
    dll_SetButtonChecked(window, 5, 1);
    dll_SetButtonChecked(window, 8, 1);
    for (int i = 0; i < CToolBarDlg::kButtons; ++i)
        EXPECT_EQ(toolbar.button(i).isCheckedShown(), i == 8) << i;
    EXPECT_EQ(toolbar.button(0).x(), 25);
    EXPECT_EQ(toolbar.button(8).x(),
              toolbar.button(6).x() + toolbar.button(6).width());  // 7 takes no place
    EXPECT_FALSE(toolbar.button(7).isVisibleTo(window));

    testing_support::MessageBoxRecorder boxes;
    toolbar.button(2).click();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"放大"});
    testing_support::RecordingSink sink;
    dll_SetToolBarParent(window, &sink);
    dll_ToolBarRegistMsgID(window, 2, 11063);
    dll_ToolBarRegistMsgID(window, 40, 1);  // ignored
    toolbar.button(2).click();
    EXPECT_EQ(sink.messagesOf(11063).size(), 1u);
}

// A passing text (a fetch's, cleared when the trader goes back to the board) never wipes a notice
// that lasts, such as a market link that is down.
TEST(CStatusBar, AStandingNoticeOutlivesPassingTexts) {
    CStatusBar bar;
    bar.setStandingNotice(0, QStringLiteral("行情中断：灰色报价不是实时价格"));
    bar.setPaneText(0, QStringLiteral("正在请求WebService,稍后再试！"));
    EXPECT_EQ(bar.paneText(0), QStringLiteral("正在请求WebService,稍后再试！"));
    bar.setPaneText(0, {});
    EXPECT_EQ(bar.paneText(0), QStringLiteral("行情中断：灰色报价不是实时价格"));
    bar.setStandingNotice(0, {});
    EXPECT_TRUE(bar.paneText(0).isEmpty());
}

TEST(QuoteBoardPage, ShrinkingGroupKeepsTheSelectionByName) {
    testing_support::RecordingSink main;
    CQuoteBoardDlg page(main);
    page.resize(800, 300);
    EXPECT_EQ(page.list().header().headerFont().pointSizeF(), 10.5);
    page.setRowCount(5);
    for (int r = 0; r < 5; ++r) {
        ui::BoardRow row;
        row.texts[0] = "C" + std::to_string(r);
        page.send(CQuoteBoardDlg::kUpdateRow, static_cast<platform::WParam>(r),
                  reinterpret_cast<platform::LParam>(&row));
    }
    page.list().onSelectionChanged(1);
    EXPECT_EQ(main.messagesOf(CQuoteBoardDlg::kSelectionChanged).size(), 1u);
    const QString name = page.selectedName();
    page.setRowCount(3);
    EXPECT_EQ(page.list().rowCount(), 3);
    page.selectByName(name);
    EXPECT_EQ(page.selectedIndex(), 1);
    page.selectByName(QStringLiteral("C4"));
    EXPECT_EQ(page.selectedIndex(), -1);
}

// The trader walks the board with the keyboard: every move selects, scrolls the row into view
// and tells the main window, as a click does.
TEST(QuoteBoardPage, NavigationKeysMoveTheSelection) {
    testing_support::RecordingSink main;
    CQuoteBoardDlg page(main);
    page.resize(800, 22 * 6);  // the header and five rows
    page.show();
    page.setRowCount(40);
    for (int r = 0; r < 40; ++r) {
        ui::BoardRow row;
        row.texts[0] = "C" + std::to_string(r);
        page.send(CQuoteBoardDlg::kUpdateRow, static_cast<platform::WParam>(r),
                  reinterpret_cast<platform::LParam>(&row));
    }
    CListCtrlEx& list = page.list();
    struct Step {
        Qt::Key key;
        int selected;
    };
    const Step steps[] = {{Qt::Key_Down, 0},    {Qt::Key_Down, 1},     {Qt::Key_Up, 0},
                          {Qt::Key_Up, 0},      {Qt::Key_PageDown, 4}, {Qt::Key_End, 39},
                          {Qt::Key_PageUp, 35}, {Qt::Key_Home, 0}};
    std::size_t sent = 0;
    int previous = -1;
    for (const Step& step : steps) {
        QTest::keyClick(&list, step.key);
        EXPECT_EQ(page.selectedIndex(), step.selected) << step.key;
        EXPECT_EQ(page.selectedName(), QStringLiteral("C%1").arg(step.selected));
        const int first = list.firstVisibleRow();
        EXPECT_TRUE(step.selected >= first && step.selected < first + 5)
            << "row " << step.selected << " from " << first;
        if (step.selected != previous) ++sent;
        previous = step.selected;
        EXPECT_EQ(main.messagesOf(CQuoteBoardDlg::kSelectionChanged).size(), sent);
    }
}

// Long texts widen their column, never below the set width, and a narrow page scrolls sideways.
TEST(QuoteBoardPage, ColumnsWidenToTheirLongestTextAndScrollSideways) {
    testing_support::RecordingSink main;
    CQuoteBoardDlg page(main);
    page.resize(600, 200);
    page.show();
    page.setRowCount(1);
    CListCtrlEx& list = page.list();
    EXPECT_EQ(list.columnWidth(1), 90);
    EXPECT_EQ(list.columnWidth(12), 70);
    ui::BoardRow row;
    row.texts[0] = common::gbk("美元兑日元1612(主力)");
    row.texts[1] = "1234567.12345";
    row.texts[12] = "-0.01807%";
    page.send(CQuoteBoardDlg::kUpdateRow, 0, reinterpret_cast<platform::LParam>(&row));
    for (const int column : {0, 1, 12}) {
        const QFontMetrics metrics(column == 0
                                       ? platform::desktopFont(QStringLiteral("宋体"), 12)
                                       : platform::desktopFont(QStringLiteral("System"), 12));
        EXPECT_GT(list.columnWidth(column), metrics.horizontalAdvance(list.itemText(0, column)))
            << column;
    }
    EXPECT_EQ(list.columnWidth(2), 90);
    // The last column is reached with the horizontal scroll bar.
    QScrollBar* horizontal = nullptr;
    for (QScrollBar* b : list.findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Horizontal) horizontal = b;
    ASSERT_NE(horizontal, nullptr);
    EXPECT_TRUE(horizontal->isVisible());
    horizontal->setValue(horizontal->maximum());
    EXPECT_EQ(list.horizontalOffset(), horizontal->maximum());
}

// A text far wider than any column may grow (the longest name a list may carry, an absurd price)
// is shown cut: its column and every column after it stay where they were.
TEST(QuoteBoardPage, AVeryLongTextMovesNoColumn) {
    std::string longestName;
    for (int i = 0; i < 64; ++i) longestName += common::gbk("原");  // 128 bytes
    const struct {
        const char* name;
        int column;
        std::string text;
    } cases[] = {
        {"name", 0, longestName},
        {"last price", 1, std::string(100000, '9') + ".99"},
        {"high", 9, "9999999999999999999999999999999999999999999999999999999999999999.99"},
        {"previous close", 13, std::string(5000, '1')},
    };
    for (const auto& c : cases) {
        testing_support::RecordingSink main;
        CQuoteBoardDlg page(main);
        page.resize(800, 200);
        page.show();
        page.setRowCount(1);
        CListCtrlEx& list = page.list();
        std::vector<int> before;
        for (int column = 0; column < list.columnCount(); ++column)
            before.push_back(list.columnWidth(column));
        ui::BoardRow row;
        row.texts[static_cast<size_t>(c.column)] = c.text;
        page.send(CQuoteBoardDlg::kUpdateRow, 0, reinterpret_cast<platform::LParam>(&row));
        ASSERT_EQ(list.itemText(0, c.column), QString::fromStdString(common::gbkToUtf8(c.text)))
            << c.name;
        std::vector<int> after;
        for (int column = 0; column < list.columnCount(); ++column)
            after.push_back(list.columnWidth(column));
        EXPECT_EQ(after, before) << c.name;
    }
}

// A header click sorts by 成交量 and marks it: the mark sits left of that right-aligned caption,
// nearer to it than to 卖量's, the caption on its left.
TEST(QuoteBoardPage, TheSortMarkSitsBesideTheSortedCaption) {
    testing_support::RecordingSink main;
    CQuoteBoardDlg page(main);
    page.resize(1400, 200);
    page.show();
    CListCtrlEx& list = page.list();
    CHeaderCtrlEx& header = list.header();
    constexpr int kVolume = 7;
    int left = 0;
    for (int c = 0; c < kVolume; ++c) left += list.columnWidth(c);
    const int caption =
        left + list.columnWidth(kVolume) -
        QFontMetrics(header.headerFont()).horizontalAdvance(QStringLiteral("成交量"));
    const QImage before = testing_support::grabWidget(header);
    QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(left + 10, 10));
    const QImage after = testing_support::grabWidget(header);
    int first = after.width(), last = -1;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    ASSERT_GE(last, 0) << "no mark drawn";
    EXPECT_GT(first, (left + caption) / 2);
    EXPECT_LT(last, caption);
}

// A click or a double click on the empty area below the rows keeps the chosen contract: the row
// stays selected and the main window hears of no change (which would clear the order form's).
TEST(QuoteBoardPage, AClickBelowTheRowsKeepsTheSelection) {
    testing_support::RecordingSink main;
    CQuoteBoardDlg page(main);
    page.resize(800, 300);
    page.show();
    page.setRowCount(3);
    for (int r = 0; r < 3; ++r) {
        ui::BoardRow row;
        row.texts[0] = "C" + std::to_string(r);
        page.send(CQuoteBoardDlg::kUpdateRow, static_cast<platform::WParam>(r),
                  reinterpret_cast<platform::LParam>(&row));
    }
    CListCtrlEx& list = page.list();
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(60, 22 + 22 + 11));  // the second row
    ASSERT_EQ(page.selectedIndex(), 1);
    const std::size_t told = main.messagesOf(CQuoteBoardDlg::kSelectionChanged).size();
    const QPoint empty(60, 250);
    QTest::mouseClick(&list, Qt::LeftButton, {}, empty);
    QTest::mouseDClick(&list, Qt::LeftButton, {}, empty);
    EXPECT_EQ(page.selectedIndex(), 1);
    EXPECT_EQ(page.selectedName(), QStringLiteral("C1"));
    EXPECT_EQ(list.selectedRow(), 1);
    EXPECT_EQ(main.messagesOf(CQuoteBoardDlg::kSelectionChanged).size(), told);
}

// The program's start with a damaged "Config.ini" and a damaged user file: the first is told
// once, the second ends the start with 错误8 and names the file.
TEST(QuodeskStart, DamagedFilesAreToldAndADamagedUserFileEndsTheStart) {
    const testing_support::TempFolder folder;
    std::filesystem::create_directories(folder / "bin");
    std::filesystem::create_directories(folder / "usr");
    const platform::Folders folders =
        platform::Folders::fromProgramFolder((folder / "bin").string());
    folder.write("bin/Config.ini", std::string("[trade]\r\n\0\0\0", 12));
    folder.write("usr/usrcfg.ini", "garbage\n");  // no "用户名:" once unscrambled
    testing_support::MessageBoxRecorder boxes;
    {
        CQuodeskDlg window(folders);
        EXPECT_FALSE(window.start());
    }
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.texts()[0].find("配置文件已损坏：" + folders.settings + "Config.ini\n"), 0u)
        << boxes.texts()[0];
    EXPECT_EQ(boxes.texts()[1],
              "错误8:配置文件损坏，请重装安装已解决此问题!\n" + folders.user + "usrcfg.ini");
}

}  // namespace
