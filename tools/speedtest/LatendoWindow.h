#pragma once

#include "tools/speedtest/SpeedTest.h"

#include <QWidget>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class QTableWidget;

// The speed test's window: the table "serverlist" (number, name, latency, speed) and the button
// "closebtn". It probes the servers on one worker thread, fills the table as results come, and
// writes the arranged list when the last one is in; then it closes a second later.
class LatendoWindow : public QWidget {
  public:
    LatendoWindow(std::vector<speedtest::ServerEntry> entries, std::string outputPath);
    ~LatendoWindow() override;

    void startProbing();
    bool written() const { return written_; }

  private:
    void onResult(const speedtest::ProbeResult& result);

    std::vector<speedtest::ServerEntry> entries_;
    std::string outputPath_;
    QTableWidget* table_;
    int results_ = 0;
    bool written_ = false;
    std::atomic<bool> closing_{false};
    std::thread worker_;
};
