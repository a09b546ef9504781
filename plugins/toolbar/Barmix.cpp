/*
 * Exported C entry points that create the chart toolbar and forward the host's commands to it as
 * private window messages.
 */
#include "plugins/toolbar/Barmix.h"

#include "plugins/toolbar/CToolBarDlg.h"

namespace {
// The cast yields null for any window that is not a toolbar, so each entry point does nothing when
// given another window.
CToolBarDlg* toolbarOf(QWidget* window) {
    return dynamic_cast<CToolBarDlg*>(window);
}
}  // namespace

QWidget* dll_ShowToolBar(QWidget* parent) {
    auto* toolbar = new CToolBarDlg(parent);  // owned by its parent window
    toolbar->show();
    return toolbar;
}

void dll_ToolBarRegistMsgID(QWidget* window, int index, unsigned message) {
    // The index and the message number travel in wParam and lParam; an index outside 0 to 11 is
    // dropped by the toolbar's handler.
    if (auto* toolbar = toolbarOf(window))
        toolbar->send(CToolBarDlg::kRegister, static_cast<platform::WParam>(index), message);
}

void dll_SetToolBarParent(QWidget* window, platform::MessageSink* host) {
    if (auto* toolbar = toolbarOf(window))
        toolbar->send(CToolBarDlg::kSetHost, reinterpret_cast<platform::WParam>(host), 0);
}

void dll_SetButtonChecked(QWidget* window, int index, int flag) {
    if (auto* toolbar = toolbarOf(window))
        toolbar->send(CToolBarDlg::kCheck, static_cast<platform::WParam>(index), flag);
}
