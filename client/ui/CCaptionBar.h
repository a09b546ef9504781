#pragma once

#include <QMenu>
#include <QWidget>

#include <array>
#include <functional>

// The window's own caption: icon, centred title, and the buttons minimise (112), maximise or
// restore (111), close (110) and the trade panel ("  交易", 113). Dragging it moves the window.
// The system menu opens on a right click of the caption or a click of the icon: restore,
// minimise, maximise, close, and after a separator "关于 Velmora(&A)..." (command 16).
class CCaptionBar : public QWidget {
  public:
    static constexpr int kHeight = 38;

    explicit CCaptionBar(QWidget* window);
    std::function<void(int command)> onCommand;
    QRect buttonRect(int command) const;
    static QRect iconRect() { return {8, 6, 28, 28}; }
    // What a button does, as its tooltip says it ("" outside the buttons).
    QString toolTipAt(const QPoint& point) const;
    // Opens the system menu at `at` (global); tests may call it.
    void showSystemMenu(const QPoint& at);
    QMenu* systemMenu() const { return menu_; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override;

  private:
    int commandAt(const QPoint& point) const;

    QWidget* window_;
    QMenu* menu_;
    QPoint dragOffset_;
    bool dragging_ = false;
    int hot_ = 0;
    int pressed_ = 0;
};
