/*
 * Runs the keyboard search box: open places and shows it with the first character, every edit runs
 * find to fill the list from ContractSearch, and choose or dismiss hides it again. While shown, a
 * filter on the line edit turns Up, Down, Enter and Esc into list moves, a choice or a close, and
 * a loss of focus closes the box; focusBefore_ carries the focus back.
 */
#include "client/ui/CKeyboardSearch.h"

#include "client/ui/core/ContractSearch.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kWidth = 280;
constexpr int kRowHeight = 20;
constexpr int kShownRows = 10;

}  // namespace

CKeyboardSearch::CKeyboardSearch(const ui::ContractSearch& search, QWidget* parent)
    : QFrame(parent), search_(search), input_(new QLineEdit(this)), hits_(new QListWidget(this)) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAutoFillBackground(true);
    const QFont font = platform::desktopFont(QStringLiteral("宋体"), 10);
    input_->setFont(font);
    input_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,16}")), input_));
    input_->installEventFilter(this);
    hits_->setFont(font);
    hits_->setFocusPolicy(Qt::NoFocus);
    hits_->setUniformItemSizes(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(input_);
    layout->addWidget(hits_);
    // The list gets room for ten 20-pixel rows beneath the edit, plus 10 pixels for margins and
    // spacing.
    setFixedSize(kWidth, input_->sizeHint().height() + kShownRows * kRowHeight + 10);
    connect(input_, &QLineEdit::textEdited, this, [this] { find(); });
    connect(hits_, &QListWidget::itemClicked, this, [this] { choose(); });
    hide();
}

void CKeyboardSearch::open(const QString& typed, QPoint at) {
    // The focus is remembered only on the first open; reopening a shown box would otherwise
    // remember its own edit.
    if (!isVisible()) focusBefore_ = QApplication::focusWidget();
    const QRect room = parentWidget()->rect();
    // For a 1000-pixel-wide parent, x 900 becomes 720 so the 280-pixel box stays inside; max(0, …)
    // keeps the upper bound at 0 or more when the parent is narrower than the box.
    at.setX(std::clamp(at.x(), 0, std::max(0, room.width() - width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, room.height() - height())));
    move(at);
    input_->setText(typed);
    show();
    raise();
    input_->setFocus();
    // setText does not emit textEdited, so the list is filled here.
    find();
}

void CKeyboardSearch::find() {
    if (input_->text() != input_->text().toUpper()) input_->setText(input_->text().toUpper());
    hits_->clear();
    if (input_->text().isEmpty()) {
        dismiss();
        return;
    }
    for (const auto& hit : search_.find(input_->text().toStdString(), kMostHits)) {
        auto* item = new QListWidgetItem(QString::fromStdString(hit.code).leftJustified(10) +
                                         platform::fromGbk(hit.name));
        // The bare code goes in the item's data, so the padded display text is never parsed back.
        item->setData(Qt::UserRole, QString::fromStdString(hit.code));
        hits_->addItem(item);
    }
    hits_->setCurrentRow(hits_->count() > 0 ? 0 : -1);
}

void CKeyboardSearch::choose() {
    const QListWidgetItem* item = hits_->currentItem();
    if (item == nullptr) return;
    const std::string code = item->data(Qt::UserRole).toString().toStdString();
    // The code is read first and the box closed before onChosen runs, so the handler finds the
    // focus already given back.
    dismiss();
    if (onChosen) onChosen(code);
}

void CKeyboardSearch::dismiss() {
    if (!isVisible()) return;
    hide();
    if (focusBefore_ != nullptr && focusBefore_->isVisible()) focusBefore_->setFocus();
    focusBefore_ = nullptr;
}

bool CKeyboardSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched != input_) return false;
    if (event->type() == QEvent::FocusOut) {
        // Checked on the next event-loop turn, once focus has settled: if the edit has the focus
        // again, the box stays open.
        QTimer::singleShot(0, this, [this] {
            if (!input_->hasFocus()) dismiss();
        });
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const int row = hits_->currentRow();
    switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
            if (row > 0) hits_->setCurrentRow(row - 1);
            // Arrow keys are consumed even at the list's ends, so the edit's cursor never moves
            // with them.
            return true;
        case Qt::Key_Down:
            if (row + 1 < hits_->count()) hits_->setCurrentRow(row + 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose();
            return true;
        case Qt::Key_Escape:
            dismiss();
            return true;
        default:
            return false;
    }
}
