#pragma once

#include <QAbstractButton>
#include <QImage>
#include <array>

// An image radio button: six 16 × 16 images (checked and unchecked, each normal, hover and
// pressed) drawn at the left (or, with the left-text style, the right) of its caption. The owner
// keeps its group consistent.
class CGuiRadioButton : public QAbstractButton {
  public:
    enum Image {
        CheckedNormal,
        CheckedHover,
        CheckedPressed,
        UncheckedNormal,
        UncheckedHover,
        UncheckedPressed
    };

    explicit CGuiRadioButton(const QString& caption = {}, QWidget* parent = nullptr);
    void setImages(std::array<QImage, 6> images);
    void setSelected(bool selected);
    // Transparent: the parent's background shows around the image and the caption (else white).
    void setTransparent(bool on) {
        transparent_ = on;
        update();
    }
    bool selected() const { return selected_; }
    void setLeftText(bool on) {
        leftText_ = on;
        update();
    }
    // The image the current state shows.
    Image currentImage() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::array<QImage, 6> images_;
    bool transparent_ = false;
    bool selected_ = false;
    bool pressed_ = false;
    bool hover_ = false;
    bool leftText_ = false;
};
