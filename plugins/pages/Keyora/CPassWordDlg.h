#pragma once

#include "platform/gui/MsgWindow.h"
#include "plugins/pages/core/DeskRecords.h"

#include <array>

class CEditEx;
class CLayerButton;

// The password change page: three masked fields and "修改", which hands the three texts to the
// host (1774) as they stand; the host's answer comes back as a notice (1724).
class CPassWordDlg : public platform::MsgWindow {
  public:
    CPassWordDlg(QWidget* parent, platform::MessageSink* host);

    CEditEx& field(int index) { return *fields_[static_cast<std::size_t>(index)]; }
    CLayerButton& changeButton() { return *change_; }
    const PageNotice& notice() const { return notice_; }

  protected:
    platform::LResult onMessage(unsigned message, platform::WParam w, platform::LParam l) override;
    void paintEvent(QPaintEvent*) override;
    // Enter in the page is "修改".
    void keyPressEvent(QKeyEvent* event) override;

  private:
    platform::MessageSink* host_;
    std::array<CEditEx*, 3> fields_{};
    CLayerButton* change_;
    PageNotice notice_;
    PasswordChange request_;
};
