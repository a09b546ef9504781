// Latendo "flag;input list;output list": measures every server of the input list and writes them,
// fastest first, to the output list. The client waits for it, so it always ends.
#include "platform/MessageBox.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtMessageBox.h"
#include "tools/speedtest/LatendoWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string arguments;
    for (int i = 1; i < argc; ++i) arguments += (i > 1 ? " " : "") + std::string(argv[i]);
    const size_t first = arguments.find(';');
    const std::string flag = arguments.substr(0, first);
    const std::string rest =
        first == std::string::npos ? std::string() : arguments.substr(first + 1);
    const size_t second = rest.find(';');
    const std::string input = rest.substr(0, second);
    const std::string output =
        second == std::string::npos ? std::string() : rest.substr(second + 1);
    const bool shown = flag == "1";
    // A hidden run needs no display at all.
    if (!shown) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    std::vector<speedtest::ServerEntry> entries;
    switch (speedtest::readServerList(input, entries)) {
        case speedtest::ListStatus::Missing:
            return 1;
        case speedtest::ListStatus::Damaged:
            if (shown) {
                platform::ScopedMessageBoxPresenter dialogs(platform::qtMessageBoxPresenter());
                platform::messageBox("服务器列表损坏！");
            } else {
                std::fprintf(stderr, "Latendo: 服务器列表损坏！ %s\n", input.c_str());
            }
            return 1;
        case speedtest::ListStatus::Ok:
            break;
    }
    if (output.empty()) return 1;
    LatendoWindow window(std::move(entries), output);
    if (shown) window.show();
    window.startProbing();
    app.exec();
    return window.written() ? 0 : 1;
}
