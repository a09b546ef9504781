// A host window with the desk filled with a few rows, to look at it.
#include "common/TextCodec.h"
#include "platform/gui/Fonts.h"
#include "plugins/desk/Desktra.h"
#include "plugins/pages/core/DeskChannel.h"
#include "plugins/pages/core/DeskRecords.h"

#include <QApplication>
#include <QWidget>

namespace {

// Answers every send with 0 and every post with true, so the desk and its pages run with nothing
// behind them.
class Host : public platform::MessageSink {
  public:
    platform::LResult send(unsigned, platform::WParam, platform::LParam) override { return 0; }
    bool post(unsigned, platform::WParam, platform::LParam) override { return true; }
};

// Fills one page's list through the desk. For row r it sends one insert for r, then one set for
// each cell with its column, so each row exists before its cells are written.
void rows(QWidget* deskWindow, unsigned message,
          const std::vector<std::vector<std::string>>& cells) {
    auto* sink = dynamic_cast<platform::MessageSink*>(deskWindow);
    for (std::size_t r = 0; r < cells.size(); ++r) {
        PageRowUpdate insert{kInsertRow, static_cast<int>(r), 0, {}};
        // Each record lives on the stack and its address goes as the WParam, which holds only
        // because send handles the message before it returns.
        sink->send(message, reinterpret_cast<platform::WParam>(&insert), 0);
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            PageRowUpdate set{kSetCell, static_cast<int>(r), static_cast<int>(c), cells[r][c]};
            sink->send(message, reinterpret_cast<platform::WParam>(&set), 0);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    using common::gbk;
    QWidget window;
    window.resize(1400, 380);
    Host host;
    QWidget* deskWindow = Dll_ShowBusinessPlatformDlg(&window, &host);
    deskWindow->resize(1400, 380);
    rows(deskWindow, desk::kPositionRows,
         {{gbk("原油1702"), "CL1702", gbk("买"), "2", "45.10", "12.50", "USD"},
          {gbk("黄金1702"), "GC1702", gbk("卖"), "1", "1280.1", "-3.20", "USD"}});
    rows(deskWindow, desk::kOrdersRows,
         {{"09:30:02", gbk("原油1702"), "CL1702", gbk("限价"), gbk("买"), "45.00", "2", "0",
           gbk("已下单"), "0", "0", "10021"},
          {"09:31:40", gbk("黄金1702"), "GC1702", gbk("市价"), gbk("卖"), "1280.1", "1", "1",
           gbk("已成交"), "2.5", "1280.1", "10022"}});
    // Passes through the desk under kOrderEntry in the same way as the rows, with the contract's
    // address as the WParam.
    OrderEntryContract contract{gbk("原油1702"), "CL1702", gbk("原油"), "NYMEX", 3, "", "45.12",
                                "45.10",         2};
    dynamic_cast<platform::MessageSink*>(deskWindow)
        ->send(desk::kOrderEntry, reinterpret_cast<platform::WParam>(&contract), 0);
    window.show();
    return app.exec();
}
