/*
 * Saves an export through writeExportFile; when that fails, it shows a message box naming the path
 * and then returns false.
 */
#include "plugins/pages/common/ExportFile.h"

#include "platform/MessageBox.h"
#include "plugins/pages/core/ListPageModel.h"

namespace pages {

bool saveExport(const std::string& path, std::string_view text) {
    if (writeExportFile(path, text)) return true;
    platform::messageBox("导出失败：无法写入文件\n" + path +
                         "\n请确认该文件夹可以写入、磁盘未满，然后换一个位置再导出。");
    return false;
}

}  // namespace pages
