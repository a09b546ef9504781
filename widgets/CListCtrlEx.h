#pragma once

#include "common/ColorRef.h"
#include "widgets/CHeaderCtrlEx.h"
#include "widgets/ColouredBorder.h"
#include "widgets/GlyphTable.h"

#include <QFont>
#include <QStaticText>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QPainter;
class QRegion;
class QScrollBar;

// An owner-drawn report list: a flat header, rows of a fixed height, per-cell text colours, a
// blended, framed or no selection. Each cell keeps its text laid out (glyphs and positions) until
// the text changes, and a change repaints only the cells that changed.
class CListCtrlEx : public QWidget {
  public:
    explicit CListCtrlEx(QWidget* parent = nullptr);

    // Settings.
    void setCellTextFormat(int format) {
        cellFormat_ = format;
        update();
    }
    void setSelectionLook(int look);
    void setSelectionColour(common::ColorRef c) {
        selection_ = c;
        update();
    }
    void setBackground(common::ColorRef c) {
        background_ = c;
        update();
    }
    void setRowHeight(int height);
    void setCellFont(const QFont& font) {
        cellFont_ = font;
        update();
    }
    void setSpecialColumn(int column, const QFont& font) {
        specialColumn_ = column;
        specialFont_ = font;
        update();
    }
    void setDefaultTextColour(common::ColorRef c) { defaultText_ = c; }
    // The border style: the coloured border's strips around the list, its contents inside them.
    void setBorder(bool on, ColouredBorder border = {1, 0x000000});
    // Columns keep their set width as the least and widen to the longest text they have shown,
    // measured in the fonts actually drawn, up to kWidestTimesSetWidth times the set width; a
    // text wider than that is shown cut and moves no column. A horizontal scroll bar reaches what
    // the list cannot show.
    static constexpr int kWidestTimesSetWidth = 3;
    void setWidenColumnsToText(bool on);
    int columnWidth(int column) const;
    CHeaderCtrlEx& header() { return *header_; }

    // Rows and columns; colour entries stay in step with the rows.
    void insertColumn(int index, const QString& caption, int width);
    void insertRow(int index);
    void deleteRow(int index);
    void deleteAllRows();
    // Moves a row (texts, colours, flashes, selection) to another place; the rows between shift.
    void moveRow(int from, int to);
    void setItemText(int row, int column, const QString& text);
    void setRowColours(int row, const std::vector<common::ColorRef>& colours);
    // Texts (GBK bytes) and colours of a row at once: one repaint, of the changed cells of that
    // row only.
    void setRow(int row, std::span<const std::string> texts,
                std::span<const common::ColorRef> colours);
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    QString itemText(int row, int column) const;
    std::optional<std::vector<common::ColorRef>> rowColours(int row) const;

    // A changed value: the cell's background turns `colour` and fades back over kFlashMs; its
    // text shows white while the colour is strong. Moving rows ends every flash.
    static constexpr int kFlashMs = 300;
    void flashCell(int row, int column, common::ColorRef colour);
    int flashingRows() const { return static_cast<int>(flashingRows_.size()); }
    // The flashes' clock in milliseconds (a steady clock unless a test sets its own).
    using Clock = std::function<std::uint32_t()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }

    int selectedRow() const { return selected_; }
    void selectRow(int row);
    // Scrolls the least needed for the row to be fully in view.
    void ensureVisible(int row);
    int firstVisibleRow() const;
    int visibleRows() const;  // whole rows the list's height holds
    int horizontalOffset() const;
    // Called for clicks and for the navigation keys (arrows, pages, Home, End).
    std::function<void(int)> onSelectionChanged;  // the new row, or -1
    std::function<void(int)> onDoubleClicked;
    std::function<void(int row, QPoint globalPosition)> onContextMenu;

    static common::ColorRef blend(common::ColorRef a, common::ColorRef b, int percent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // Fading steps ride along with the changes: a change in view kFadeRideMs or more after the
    // last step takes the next step at once, in the repaint the change asks for anyway, so a
    // list fed in cycles of about 100 ms repaints once a cycle, also in a cycle that changes no
    // price. Without changes in view the fade steps every kFadeQuietMs.
    static constexpr std::uint32_t kFadeRideMs = 80;
    static constexpr int kFadeQuietMs = 120;

    int rowAt(int y) const;
    int rowsTop() const;  // below the border and the header
    QRect rowRect(int row) const;
    int totalWidth() const;
    struct Cell;
    struct CellLayout;
    void drawRow(QPainter& painter, int row, const QRegion& dirty,
                 const std::vector<const GlyphTable*>& tables);
    void drawCell(QPainter& painter, const Cell& cell, CellLayout& layout, const QRect& area,
                  const GlyphTable& table, common::ColorRef colour);
    const GlyphTable& glyphTableFor(const QFont& font);
    void layoutChildren();
    void repaintRow(int row);
    void repaintColumns(int row, int first, int last);
    void widenToText(int column, const QString& text);
    const QFont& fontOfColumn(int column) const;
    // Percent, 0 when not flashing; `now` in ms of `clock_`.
    int flashStrength(const Cell& cell, std::uint32_t now) const;
    void rideFade();
    void fadeFlashes();
    void endFlashes();

    CHeaderCtrlEx* header_;
    QScrollBar* scroll_;
    QScrollBar* hscroll_;
    bool widenToText_ = false;
    std::vector<int> longestMeasured_;  // per column, the longest text (in characters) measured
    std::vector<int> widthLimits_;      // per column, the most it widens to its texts
    std::vector<CHeaderCtrlEx::Item> columns_;
    // A cell's text, kept small: every row's cells are compared on every update.
    struct Cell {
        QString text;
        std::string gbk;  // the bytes `text` was converted from, when they were not ASCII
        bool fromGbk = false;
        std::uint32_t version = 1;     // counts the changes of `text`
        std::uint32_t flashStart = 0;  // ms of `clock_` + 1, 0 when not flashing
        common::ColorRef flashColour = 0;
    };
    // A cell's text as last drawn, laid out once and drawn again until the text or the font
    // changes: ASCII by the font's glyph table, anything else shaped. Only drawn rows have them.
    struct CellLayout {
        std::uint32_t version = 0;  // of the cell's text
        int tableSerial = -1;       // of the glyph table (the font) it was laid out with
        QGlyphRun run;
        qreal runWidth = 0;
        std::optional<QStaticText> shaped;
    };
    std::vector<std::vector<Cell>> rows_;
    std::vector<std::vector<CellLayout>> layouts_;  // by row; dropped when rows or columns move
    std::vector<std::optional<std::vector<common::ColorRef>>> colours_;  // by row, when set
    std::vector<std::unique_ptr<GlyphTable>> glyphTables_;               // one per font drawn
    int glyphTableSerial_ = 0;

    int cellFormat_ = kTextCentredLine;
    int selectionLook_ = 0;
    common::ColorRef selection_ = 0xFF0000;
    common::ColorRef background_ = 0x000000;
    common::ColorRef defaultText_ = 0x646464;
    int blendPercent_ = 50;
    int rowHeight_ = 20;
    std::optional<QFont> cellFont_;
    int specialColumn_ = -1;
    std::optional<QFont> specialFont_;
    int selected_ = -1;
    ColouredBorder border_;
    int inset_ = 0;  // the border's width while the list has the border style
    Clock clock_;
    QTimer flashTimer_;
    std::uint32_t flashNow_ = 0;     // the time flashes start at: of the last fade step
    std::uint32_t paintNow_ = 0;     // of the paint that runs
    bool rideChecked_ = false;       // whether a repaint since the last paint asked for a step
    std::vector<int> flashingRows_;  // rows with a flashing cell, each once
    std::vector<char> rowFlashing_;  // by row
};
