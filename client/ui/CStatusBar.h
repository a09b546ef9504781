#pragma once

#include <QWidget>
#include <array>

// The status bar: four panes of a quarter of the width each, 25 pixels high. A pane shows its
// text, or while that is empty its standing notice (a state that lasts, such as a market link
// that is down, which a passing text must not wipe).
class CStatusBar : public QWidget {
  public:
    explicit CStatusBar(QWidget* parent = nullptr);
    void setPaneText(int pane, const QString& text);
    void setStandingNotice(int pane, const QString& text);
    QString paneText(int pane) const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QRect paneRect(int pane) const { return {pane * (width() / 4), 0, width() / 4, height()}; }

    std::array<QString, 4> texts_;
    std::array<QString, 4> standing_;
};
