// The window thread's cost of one 100 ms cycle of the quote board with 2,000 contracts in one group
// all changing: rows built from the quotes, handed to the page, and the page painted, against the
// same rows in a plain table model (each text converted once) that signals once per cycle, shown
// by a QTableView of the same size, font and row height. Both windows are exposed and both paint
// every cycle; the paint events per cycle are printed to show it.
#include "bench/BenchFigures.h"
#include "client/ui/CQuoteBoardDlg.h"
#include "client/ui/core/BoardGroups.h"
#include "common/TextCodec.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtText.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <cstdlib>

namespace {

constexpr int kContracts = 2000;

class NullSink : public platform::MessageSink {
  public:
    platform::LResult send(unsigned, platform::WParam, platform::LParam) override { return 0; }
    bool post(unsigned, platform::WParam, platform::LParam) override { return true; }
};

ui::BoardGroups makeGroups() {
    ui::BoardGroups groups;
    net::ContractListHeader header{"CL", common::gbk("原油"), "NYMEX"};
    net::ContractTable table;
    for (int i = 0; i < kContracts; ++i) {
        const std::string code = "CL" + std::to_string(10000 + i);
        table[code] = {code, common::gbk("原油") + std::to_string(i), i, "NULL"};
    }
    groups.apply(header, table);
    return groups;
}

market::QuoteRecord quoteFor(const ui::BoardContract& contract, int cycle, int i) {
    market::QuoteRecord q = contract.quote;
    const double price = 45.0 + ((cycle + i) % 7 - 3) * 0.01;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", price);
    q.last = text;
    q.prevClose = "45.00";
    q.bid = q.ask = q.high = q.low = text;
    q.volume = std::to_string(1000 + cycle * 3 + i);
    q.bidSize = q.askSize = std::to_string(cycle % 50 + 1);
    q.tickVolume = std::to_string(cycle % 5 + 1);
    q.deriveChange();
    return q;
}

// The quotes of two alternating cycles, made before timing: the workers make them, not the window.
const std::vector<std::vector<market::QuoteRecord>>& cycles() {
    static const auto made = [] {
        const ui::BoardGroups groups = makeGroups();
        std::vector<std::vector<market::QuoteRecord>> all(2);
        for (int cycle = 0; cycle < 2; ++cycle)
            for (int i = 0; i < kContracts; ++i)
                all[static_cast<size_t>(cycle)].push_back(
                    quoteFor(groups.groups()[0].contracts[static_cast<size_t>(i)], cycle, i));
        return all;
    }();
    return made;
}

// One cycle: every contract's quote goes into the board and its row is built and handed to `show`.
template <typename Show>
void applyCycle(ui::BoardGroups& groups, int cycle, Show&& show) {
    const auto& quotes = cycles()[static_cast<size_t>(cycle % 2)];
    for (int i = 0; i < kContracts; ++i) {
        std::size_t group = 0, row = 0;
        groups.updateQuote(quotes[static_cast<size_t>(i)], group, row);
        show(static_cast<int>(row), groups.groups()[0].contracts[row]);
    }
}

// The baseline: texts and colours of every cell, one dataChanged for the whole table per cycle.
class PlainTableModel : public QAbstractTableModel {
  public:
    int rowCount(const QModelIndex& = {}) const override { return kContracts; }
    int columnCount(const QModelIndex& = {}) const override { return ui::kBoardColumns; }
    QVariant data(const QModelIndex& index, int role) const override {
        const auto& cell =
            cells_[static_cast<size_t>(index.row() * ui::kBoardColumns + index.column())];
        if (role == Qt::DisplayRole) return cell.first;
        if (role == Qt::ForegroundRole) return cell.second;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    void setRow(int row, const ui::BoardRow& boardRow) {
        for (int c = 0; c < ui::kBoardColumns; ++c) {
            auto& cell = cells_[static_cast<size_t>(row * ui::kBoardColumns + c)];
            cell.first = platform::fromGbk(boardRow.texts[static_cast<size_t>(c)]);
            cell.second = platform::toQColor(boardRow.colours[static_cast<size_t>(c)]);
        }
    }
    void cycleDone() {
        Q_EMIT dataChanged(index(0, 0), index(kContracts - 1, ui::kBoardColumns - 1));
    }

  private:
    std::vector<std::pair<QString, QColor>> cells_ = std::vector<std::pair<QString, QColor>>(
        static_cast<size_t>(kContracts * ui::kBoardColumns));
};

// Counts the paint events a widget (or its viewport) receives.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void exposeAndSettle(QWidget& widget) {
    widget.resize(1600, 1000);
    widget.show();
    (void)QTest::qWaitForWindowExposed(&widget);
    QCoreApplication::processEvents();
}

void BM_TableViewCycle(benchmark::State& state) {
    ui::BoardGroups groups = makeGroups();
    PlainTableModel model;
    QTableView view;
    view.setModel(&model);
    view.setFont(platform::desktopFont(QStringLiteral("System"), 12));
    view.verticalHeader()->setDefaultSectionSize(22);
    view.verticalHeader()->hide();
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    exposeAndSettle(view);
    std::vector<ui::BoardRow> shown(kContracts);
    int cycle = 0;
    counter.paints = 0;
    for (auto _ : state) {
        applyCycle(groups, ++cycle, [&](int row, const ui::BoardContract& contract) {
            ui::BoardRow& boardRow = shown[static_cast<size_t>(row)];
            boardRow = ui::makeBoardRow(contract, 2, boardRow);
            model.setRow(row, boardRow);
        });
        model.cycleDone();
        QCoreApplication::processEvents();  // the paint the change asked for
    }
    state.counters["paints_per_cycle"] = static_cast<double>(counter.paints) / state.iterations();
}

void BM_BoardCycle(benchmark::State& state) {
    NullSink main;
    ui::BoardGroups groups = makeGroups();
    CQuoteBoardDlg page(main);
    page.setRowCount(kContracts);
    PaintCounter counter;
    page.list().installEventFilter(&counter);
    exposeAndSettle(page);
    int cycle = 0;
    counter.paints = 0;
    for (auto _ : state) {
        applyCycle(groups, ++cycle, [&](int row, const ui::BoardContract& contract) {
            const ui::BoardRow boardRow = ui::makeBoardRow(contract, 2, page.shownRow(row));
            page.send(CQuoteBoardDlg::kUpdateRow, static_cast<platform::WParam>(row),
                      reinterpret_cast<platform::LParam>(&boardRow));
        });
        QCoreApplication::processEvents();  // the paint the change asked for
    }
    state.counters["paints_per_cycle"] = static_cast<double>(counter.paints) / state.iterations();
}

BENCHMARK(BM_BoardCycle)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TableViewCycle)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    (void)cycles();
    bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Adjusted times come in the benchmarks' unit, milliseconds.
    const double board = reporter.value("BM_BoardCycle/min_time:2.000", "real_ns");
    const double table = reporter.value("BM_TableViewCycle/min_time:2.000", "real_ns");
    bench::printFigure("board_ms_per_cycle", board);
    bench::printFigure("table_view_ms_per_cycle", table);
    bench::printFigure("board_vs_table_view", table > 0 ? board / table : 0);
    bench::printFigure("board_paints_per_cycle",
                       reporter.value("BM_BoardCycle/min_time:2.000", "paints_per_cycle"));
    bench::printFigure("table_view_paints_per_cycle",
                       reporter.value("BM_TableViewCycle/min_time:2.000", "paints_per_cycle"));
    benchmark::Shutdown();
    return 0;
}
