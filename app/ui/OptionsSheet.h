#pragma once
// COptionsDlg: the Options sheet behind COptions::RunDialog, with its
// General and Email pages. It edits a copy of the options' sheet values;
// OK takes the pages' input (a page that refuses keeps the sheet open),
// Cancel leaves everything as it was.
#include <QDialog>

struct SheetOptions;
class COptionsEmailPpg;
class COptionsGeneralPpg;
class QTabWidget;

class COptionsDlg : public QDialog {
    Q_OBJECT

public:
    // pageSelection 0 or 1: the General and Email pages, that one shown
    // first.
    COptionsDlg(QWidget* parent, int pageSelection, SheetOptions& values);

    COptionsGeneralPpg* GeneralPage() const { return m_general; }
    COptionsEmailPpg* EmailPage() const { return m_email; }

    void accept() override;

private:
    QTabWidget* m_pages;
    COptionsGeneralPpg* m_general = nullptr;
    COptionsEmailPpg* m_email = nullptr;
};

// The sheet as COptions::RunDialog's runner: true when confirmed.
bool RunOptionsSheet(QWidget* parent, int pageSelection, SheetOptions& values);
// Installs it as the runner's default (start-up does).
void RegisterOptionsSheet();
