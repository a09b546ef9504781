#pragma once

#include <QWidget>

#include <array>
#include <functional>

// The window's own caption: icon, centred title, and the buttons minimise (112), maximise or
// restore (111), close (110) and the trade panel ("  交易", 113). Dragging it moves the window.
class CCaptionBar : public QWidget {
  public:
    static constexpr int kHeight = 38;

    explicit CCaptionBar(QWidget* window);
    std::function<void(int command)> onCommand;
    QRect buttonRect(int command) const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override;

  private:
    int commandAt(const QPoint& point) const;

    QWidget* window_;
    QPoint dragOffset_;
    bool dragging_ = false;
    int hot_ = 0;
    int pressed_ = 0;
};
