// The window thread's cost of one 100 ms cycle of the quote board with 2,000 contracts in one group
// all changing: rows built from the quotes, handed to the page, and the page repainted, against the
// same updates written cell by cell into a QStandardItemModel shown by a QTableView.
#include "bench/BenchFigures.h"
#include "client/ui/CQuoteBoardDlg.h"
#include "client/ui/core/BoardGroups.h"
#include "common/TextCodec.h"
#include "platform/gui/Fonts.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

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

void BM_BoardCycle(benchmark::State& state) {
    NullSink main;
    ui::BoardGroups groups = makeGroups();
    CQuoteBoardDlg page(main);
    page.resize(1600, 1000);
    page.show();
    page.setRowCount(kContracts);
    int cycle = 0;
    for (auto _ : state) {
        applyCycle(groups, ++cycle, [&](int row, const ui::BoardContract& contract) {
            const ui::BoardRow boardRow = ui::makeBoardRow(contract, 2, page.shownRow(row));
            page.send(CQuoteBoardDlg::kUpdateRow, static_cast<platform::WParam>(row),
                      reinterpret_cast<platform::LParam>(&boardRow));
        });
        page.repaint();
    }
}

void BM_ItemModelCycle(benchmark::State& state) {
    ui::BoardGroups groups = makeGroups();
    QStandardItemModel model(kContracts, ui::kBoardColumns);
    QTableView view;
    view.setModel(&model);
    view.resize(1600, 1000);
    view.show();
    int cycle = 0;
    for (auto _ : state) {
        applyCycle(groups, ++cycle, [&](int row, const ui::BoardContract& contract) {
            const ui::BoardRow boardRow = ui::makeBoardRow(contract, 2, {});
            for (int c = 0; c < ui::kBoardColumns; ++c) {
                const QModelIndex index = model.index(row, c);
                model.setData(index, QString::fromStdString(common::gbkToUtf8(
                                         boardRow.texts[static_cast<size_t>(c)])));
                model.setData(index, platform::toQColor(boardRow.colours[static_cast<size_t>(c)]),
                              Qt::ForegroundRole);
            }
        });
        view.repaint();
    }
}

BENCHMARK(BM_BoardCycle)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ItemModelCycle)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
    const double items = reporter.value("BM_ItemModelCycle/min_time:2.000", "real_ns");
    bench::printFigure("board_ms_per_cycle", board);
    bench::printFigure("item_model_ms_per_cycle", items);
    bench::printFigure("board_vs_item_model", items > 0 ? board / items : 0);
    benchmark::Shutdown();
    return 0;
}
