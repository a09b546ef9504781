/*
 * Hosts the Candlix chart in a chart pane and feeds it: whole packets pass through handOff_, which
 * decides when the chart may take the next one, while live nodes, titles and zoom go straight to
 * the plugin. The chart's notices come back through onMessage, which records the loaded code,
 * releases the next packet and tells the main window.
 */
#include "client/ui/CKLineDlg.h"

#include "client/ui/core/MainWindowMessages.h"
#include "plugins/candles/Candlix.h"

CKLineDlg::CKLineDlg(platform::MessageSink& mainWindow, QWidget* parent)
    : ChartPaneDlg(mainWindow, parent) {
    QWidget* chart = dll_ShowKChartDlg(this);
    dll_KChartSetParentWnd(chart, this);
    // Tells the chart which message to post for each of its notices; kMoreHistory and
    // kPacketLoaded are the two handled here.
    for (const auto& [index, message] : {std::pair{2, kToggleDepth},
                                         {4, kOneLevel},
                                         {5, kFiveLevels},
                                         {6, kMoreHistory},
                                         {7, kPacketLoaded}})
        dll_KChartRegistMsgID(chart, index, message);
    attachChart(chart);
    handOffTimer_.setInterval(250);
    connect(&handOffTimer_, &QTimer::timeout, this, [this] { handOver(); });
}

void CKLineDlg::addPacket(StockTradePacket* packet, int precision) {
    if (packet == nullptr) return;
    // The nodes are copied out of the linked list before the packet is freed, so the hand-off owns
    // its bars.
    ui::PacketHandOff::Packet bars{packet->code, packet->name, packet->period, {}, precision};
    for (const StockTradeNode* node = packet->first; node != nullptr; node = node->next)
        bars.bars.push_back(*node);
    freePacket(packet);
    // loadedCode() reads "" from here until the chart reports a packet loaded.
    loadedCode_.clear();
    handOff_.offer(std::move(bars));
    handOver();
}

void CKLineDlg::handOver() {
    if (std::optional<ui::PacketHandOff::Packet> due =
            handOff_.due(ui::PacketHandOff::Clock::now())) {
        dll_KChartSetPrecision(chart(), &due->precision);
        setDepthPrecision(due->precision);
        dll_KChartAddPacket(chart(), makePacket(due->code, due->name, due->period, due->bars));
    }
    // The 250 ms timer keeps retrying only while the hand-off still holds something.
    if (handOff_.busy())
        handOffTimer_.start();
    else
        handOffTimer_.stop();
}

void CKLineDlg::addData(StockTradeNode* node) {
    dll_KChartAddData(chart(), node);
}

void CKLineDlg::setTitle(const ChartTitleInfo& title) {
    dll_KChartSetTitleInfo(chart(), &title);
}

void CKLineDlg::zoom(int direction) {
    dll_KChartOperate(chart(), 1, direction);
}

platform::LResult CKLineDlg::onMessage(unsigned message, platform::WParam w, platform::LParam l) {
    switch (message) {
        case kMoreHistory:
            main_.send(ui::kLoadOlderBarsMessage, 0, 0);
            return 0;
        case kPacketLoaded:
            // The chart has taken a packet, so the next one may follow at once.
            loadedCode_ = handOff_.loaded();
            handOver();
            main_.send(ui::kPacketLoadedMessage, w, 0);
            return 0;
        default:
            return ChartPaneDlg::onMessage(message, w, l);
    }
}

bool CKLineDlg::chartKey(int keyCode) {
    const ChartKeyRecord record{256, static_cast<unsigned>(keyCode)};
    dll_KChartSetKeyDownValue(chart(), &record);
    // Besides going to the chart, Esc sends the main window the same view message with 1 as its
    // own Esc key does.
    if (keyCode == 27) main_.send(ui::kKeyViewMessage, 1, 0);
    return consumes(keyCode);
}

bool CKLineDlg::consumes(int keyCode) const {
    // Only these keys are kept from the pane's other handling; any other returns false.
    return keyCode == 27 || (keyCode >= 37 && keyCode <= 40);
}
