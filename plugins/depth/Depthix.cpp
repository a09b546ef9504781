/*
 * C-linkage entry points that create the depth panel and turn each host call into one message sent
 * to it. Every call first checks with dynamic_cast that the widget really is a CRealTradeChartDlg,
 * so a null or foreign widget makes the call do nothing. Records the host passes by value are sent
 * as the address of the function's own parameter. That address is valid only until the function
 * returns. Apart from creation, the calls carry no required order.
 */
#include "plugins/depth/Depthix.h"

#include "plugins/depth/CRealTradeChartDlg.h"

namespace {

CRealTradeChartDlg* panelOf(QWidget* window) {
    return dynamic_cast<CRealTradeChartDlg*>(window);
}

// Records go by address during the synchronous send; the panel copies what it keeps.
template <typename Record>
void forward(QWidget* window, unsigned message, const Record* record) {
    // dynamic_cast gives null for a null pointer or another widget type, and the message is then
    // dropped.
    if (CRealTradeChartDlg* panel = panelOf(window))
        panel->send(message, reinterpret_cast<platform::WParam>(record), 0);
}

void forward(QWidget* window, unsigned message, platform::WParam w = 0) {
    if (CRealTradeChartDlg* panel = panelOf(window)) panel->send(message, w, 0);
}

}  // namespace

QWidget* dll_ShowRealDepthDlg(QWidget* parent, const char* caption) {
    // A null caption gives an empty title instead of a crash in fromUtf8.
    auto* panel = new CRealTradeChartDlg(parent);  // owned by its parent window
    panel->setWindowTitle(QString::fromUtf8(caption ? caption : ""));
    panel->show();
    return panel;
}

void dll_RealDepthSetSellBuyInfoMode(QWidget* panel, int mode) {
    // Only the low byte of the mode reaches the panel; for example 0x105 arrives as 5.
    forward(panel, CRealTradeChartDlg::kSetMode, static_cast<platform::WParam>(mode & 0xff));
}

void dll_RealDepthUpdateSellBuyParam(QWidget* panel, DepthLevels levels) {
    // The address of the by-value copy goes as wParam and dies when this function returns.
    forward(panel, CRealTradeChartDlg::kSetLevels, &levels);
}

void dll_RealDepthUpdateStockInfo(QWidget* panel, DepthStockInfo info) {
    forward(panel, CRealTradeChartDlg::kSetInfo, &info);
}

void dll_RealDepthRegistMsgID(QWidget* panel, unsigned message) {
    // The host's message id itself travels as wParam, not by address.
    forward(panel, CRealTradeChartDlg::kRegister, message);
}

void dll_RealDepthAddDepthData(QWidget* panel, DepthTick tick) {
    forward(panel, CRealTradeChartDlg::kAddTick, &tick);
}

void dll_RealDepthClearDepthData(QWidget* panel) {
    forward(panel, CRealTradeChartDlg::kClearTicks);
}

void dll_RealDepthClearSelectStatus(QWidget* panel) {
    forward(panel, CRealTradeChartDlg::kClearSelection);
}

void dll_RealDepthSetStale(QWidget* panel, bool stale) {
    // The flag is sent as 1 or 0, the encoding kSetStale expects.
    forward(panel, CRealTradeChartDlg::kSetStale, stale ? 1 : 0);
}

void dll_RealDepthSetPrecision(QWidget* panel, const int* precision) {
    // A null pointer is dropped here. Otherwise the pointer itself, not the int, is sent through
    // the record overload of forward.
    if (precision != nullptr) forward(panel, CRealTradeChartDlg::kSetPrecision, precision);
}

void Dll_RealDepthPreTranslateMessage(QWidget* panel, const platform::MessageRecord* message) {
    // The host's message record goes by address, like the other records.
    if (message != nullptr) forward(panel, CRealTradeChartDlg::kPreTranslate, message);
}
