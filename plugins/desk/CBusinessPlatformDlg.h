#pragma once

#include "platform/gui/MsgWindow.h"
#include "plugins/pages/core/DeskLayout.h"
#include "plugins/pages/core/DeskRecords.h"

#include <QPointer>

#include <array>
#include <string>

class CTreeCtrlEx;
class QLabel;

// The trading desk: a header band (greeting, funds, a third text or a link, the "隐藏" and
// "浮动" buttons), the function tree at the left and the pages at the right. Messages for a page
// pass through the desk to it; the pages report to the host themselves. The order entry page is
// loaded when the desk starts: without it the desk still starts, with a notice in its place.
class CBusinessPlatformDlg : public platform::MsgWindow {
  public:
    // `orderEntryLibrary`: where the order entry page is loaded from (the program folder's
    // libEntora.so when empty).
    CBusinessPlatformDlg(QWidget* parent, platform::MessageSink* host,
                         const std::string& orderEntryLibrary = {});

    QWidget* page(desk::Page page) const { return pages_[page].data(); }
    CTreeCtrlEx& tree() { return *tree_; }
    int currentNode() const { return node_; }
    bool folded() const { return folded_; }
    const desk::DeskLayout& layoutNow() const { return layout_; }
    const DeskHeaderInfo& header() const { return header_; }
    QRect hideButton() const { return hideRect_; }
    QRect floatButton() const { return floatRect_; }
    // Why the order entry page is missing ("" when it is there).
    const QString& entryNotice() const { return entryNotice_; }

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void buildTree();
    void createPages(const std::string& orderEntryLibrary);
    void loadOrderEntry(const std::string& path);
    void chooseNode(const QString& text);
    void relayout();
    void command(const char* caption);
    platform::LResult toPage(desk::Page page, unsigned message, platform::WParam w,
                             platform::LParam l);

    platform::MessageSink* host_;
    CTreeCtrlEx* tree_;
    std::array<QPointer<QWidget>, desk::kPageCount> pages_;
    QLabel* entryMissing_ = nullptr;
    QString entryNotice_;
    desk::DeskLayout layout_;
    DeskHeaderInfo header_;
    int node_ = desk::kTradeNode;
    bool folded_ = false;
    QRect hideRect_, floatRect_, linkRect_{300, 0, 100, 30};
    std::string messageText_;
};
