/*
 * A window that lists speed-test servers in a four-column table and probes them one after another
 * on a worker thread. Each probe result is posted back to the window's thread, where onResult
 * fills in that row's latency and speed. Once every entry has answered, the entries are arranged
 * and written to outputPath_, and the program quits a second later. With no entries, the list is
 * written at once and the program quits. The destructor and the worker share closing_, which the
 * worker checks before each probe, and the destructor joins the worker.
 */
#include "tools/speedtest/LatendoWindow.h"

#include "platform/gui/QtText.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Latency and speed texts are read as UTF-8, while server names go through fromGbk.
QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}
}  // namespace

LatendoWindow::LatendoWindow(std::vector<speedtest::ServerEntry> entries, std::string outputPath)
    : entries_(std::move(entries)),
      outputPath_(std::move(outputPath)),
      table_(new QTableWidget(this)) {
    setWindowTitle(QStringLiteral("Corvane客户端服务器测速"));
    setObjectName(QStringLiteral("交易客户端服务器测速"));
    resize(400, 300);
    table_->setObjectName(QStringLiteral("serverlist"));
    table_->setColumnCount(4);
    table_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("服务器"),
                                       QStringLiteral("延时"), QStringLiteral("速度")});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each entry is placed at its own row field, not at its position in the vector.
    table_->setRowCount(static_cast<int>(entries_.size()));
    for (const auto& e : entries_) {
        table_->setItem(e.row, 0, new QTableWidgetItem(QStringLiteral("(%1)").arg(e.row + 1)));
        table_->setItem(e.row, 1, new QTableWidgetItem(platform::fromGbk(e.name)));
        table_->setItem(e.row, 2, new QTableWidgetItem(QStringLiteral("--")));
        table_->setItem(e.row, 3, new QTableWidgetItem(QStringLiteral("测试中...")));
    }
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closebtn"));
    // Closing ends the program at once and leaves the previous arranged list as it was.
    connect(close, &QPushButton::clicked, qApp, &QApplication::quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(close);
}

LatendoWindow::~LatendoWindow() {
    // Set before the join so the worker stops before its next probe; a probe already under way
    // still finishes first.
    closing_ = true;
    if (worker_.joinable()) worker_.join();
}

void LatendoWindow::startProbing() {
    if (entries_.empty()) {
        written_ = speedtest::writeArrangedList(outputPath_, entries_);
        // Queued with no delay, so the quit takes effect once the event loop runs rather than
        // inside this call.
        QTimer::singleShot(0, qApp, &QApplication::quit);
        return;
    }
    // The worker gets its own copy of the entries, so it never reads entries_, which onResult
    // writes on the window's thread.
    worker_ = std::thread([this, targets = entries_] {
        for (const auto& entry : targets) {
            if (closing_) return;
            const speedtest::ProbeResult result =
                speedtest::probe(speedtest::hostOf(entry.address), entry.row);
            // The queued call runs onResult on this object's thread, so the table and entries_ are
            // only touched there. The result is captured by value.
            QMetaObject::invokeMethod(
                this, [this, result] { onResult(result); }, Qt::QueuedConnection);
        }
    });
}

void LatendoWindow::onResult(const speedtest::ProbeResult& result) {
    // The probe was given entry.row, so each result finds its entry whatever order results arrive
    // in.
    auto& entry = entries_[static_cast<std::size_t>(result.row)];
    entry.result = result;
    table_->item(result.row, 2)->setText(utf8(speedtest::latencyText(result)));
    table_->item(result.row, 3)->setText(utf8(speedtest::speedText(result)));
    // Only the last answer writes the list. With 3 entries, the third result makes results_ 3,
    // which is not below 3.
    if (++results_ < static_cast<int>(entries_.size())) return;
    written_ = speedtest::writeArrangedList(outputPath_, speedtest::arrange(entries_));
    // The one-second delay leaves the final figures on screen before the program quits.
    QTimer::singleShot(1000, qApp, &QApplication::quit);
}
