#pragma once

#include <QWidget>
#include <array>

// The status bar: four panes of a quarter of the width each, 25 pixels high.
class CStatusBar : public QWidget {
  public:
    explicit CStatusBar(QWidget* parent = nullptr);
    void setPaneText(int pane, const QString& text);
    QString paneText(int pane) const {
        return pane >= 0 && pane < 4 ? texts_[static_cast<size_t>(pane)] : QString();
    }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::array<QString, 4> texts_;
};
