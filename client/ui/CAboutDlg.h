#pragma once

#include <QDialog>

// The about box of the system menu: the program's mark, name and version, and what it serves.
class CAboutDlg : public QDialog {
  public:
    CAboutDlg(QWidget* parent, const QString& version);
};
