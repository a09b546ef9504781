/*
 * Turns a save request into a Qt save-file dialog. The desktop filter is converted to Qt's form,
 * the start path is chosen from the documents or home folder, and the chosen name gets the default
 * extension when it has none. An empty name from the dialog means it was cancelled.
 */
#include "platform/gui/QtSaveDialog.h"

#include "platform/gui/QtText.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>

namespace platform {

std::string qtFilterOf(const std::string& desktopFilter) {
    std::string qt;
    std::size_t at = 0;
    // Pairs of "description|pattern|"; the description carries the pattern already.
    while (at < desktopFilter.size()) {
        const std::size_t bar = desktopFilter.find('|', at);
        // A missing bar or an empty description ends the conversion; the pairs gathered so far
        // stand.
        if (bar == std::string::npos || bar == at) break;
        if (!qt.empty()) qt += ";;";
        qt += desktopFilter.substr(at, bar - at);
        // Skips the pattern after the description: "A(*.a)|*.a|B|*.b||" gives "A(*.a);;B".
        const std::size_t next = desktopFilter.find('|', bar + 1);
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return qt;
}

std::string initialSavePath(const std::string& defaultName, const std::string& documents,
                            const std::string& home) {
    // A name containing a slash already names its folder and goes to the dialog unchanged.
    if (defaultName.find('/') != std::string::npos) return defaultName;
    std::error_code error;
    const std::string& folder =
        !documents.empty() && std::filesystem::is_directory(documents, error) ? documents : home;
    // With neither folder known, the bare name goes to the dialog.
    return folder.empty() ? defaultName : folder + "/" + defaultName;
}

SaveDialogPresenter qtSaveDialogPresenter() {
    return [](const SaveRequest& request) -> std::optional<std::string> {
        const std::string initial = initialSavePath(
            request.defaultName,
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString(),
            QDir::homePath().toStdString());
        QString name = QFileDialog::getSaveFileName(
            QApplication::activeWindow(), QStringLiteral("另存为"), QString::fromStdString(initial),
            QString::fromStdString(qtFilterOf(request.filter)));
        if (name.isEmpty()) return std::nullopt;
        // Only a name without a suffix gets the extension: "report" becomes "report.txt" for
        // "txt", while "report.csv" stays as it is.
        if (QFileInfo(name).suffix().isEmpty() && !request.defaultExtension.empty())
            name += QLatin1Char('.') + QString::fromStdString(request.defaultExtension);
        return name.toStdString();
    };
}

}  // namespace platform
