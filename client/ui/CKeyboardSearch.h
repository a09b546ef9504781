#pragma once

#include <QFrame>

#include <functional>
#include <string>

class QLineEdit;
class QListWidget;

namespace ui {
class ContractSearch;
}

// The keyboard search (键盘精灵): a small box with the text typed and the contracts it finds,
// opened by a letter or digit typed on the board or a chart. Typing goes on in the box; Up and
// Down choose, Enter takes the contract, Esc or a click elsewhere closes it.
class CKeyboardSearch : public QFrame {
  public:
    static constexpr int kMostHits = 20;

    CKeyboardSearch(const ui::ContractSearch& search, QWidget* parent);

    // Shows the box at `at` (the parent's coordinates, kept inside it) with the first character.
    void open(const QString& typed, QPoint at);
    std::function<void(const std::string& code)> onChosen;

    QLineEdit& input() { return *input_; }
    QListWidget& hits() { return *hits_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void find();
    void choose();
    void dismiss();

    const ui::ContractSearch& search_;
    QLineEdit* input_;
    QListWidget* hits_;
    QWidget* focusBefore_ = nullptr;
};
