#pragma once
// "Print": what a print run prints (all orders, the selected orders, the
// selected packages, or ticked pages of the one selected package with their
// copies), order headers, the output folder and next file number, drafts and
// one order at a time. The choices reach the print settings only on OK. In
// background mode it starts, continues or stops background printing.
#include "print/PrintWindow.h"

#include <QDialog>

#include <functional>
#include <memory>

class CTheDocument;
class PrintEngine;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

class CPrintQuenvarDlg : public QDialog {
    Q_OBJECT

public:
    struct Mode {
        bool print = true;              // false: background printing
        bool backgroundRunning = false; // background printing ran
    };
    // The columns of the pages grid.
    enum Column { kPageColumn = 0, kCopiesColumn = 1 };

    CPrintQuenvarDlg(CTheDocument* document, std::shared_ptr<PrintEngine> engine, Mode mode, QWidget* parent = nullptr);
    ~CPrintQuenvarDlg() override;

    // After OK with "Specific page(s)": the ticked components' copies by
    // component key.
    const SelectedPages& Selected() const { return m_selected; }

    void accept() override;

    // The controls, for the program's own tests.
    QRadioButton* WhatButton(int what) const;
    QTableWidget* PagesGrid() const { return m_grid; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* SetupButton() const { return m_setup; }
    QCheckBox* HeadersOnly() const { return m_headersOnly; }
    QCheckBox* NoHeaders() const { return m_noHeaders; }
    QCheckBox* UnprintedOnly() const { return m_unprintedOnly; }
    QCheckBox* BatchPrint() const { return m_batch; }
    QLineEdit* PathEdit() const { return m_path; }
    QSpinBox* NextNumber() const { return m_nextNo; }
    QLabel* OutputLabel() const { return m_output; }

private:
    void Build();
    void FillPages();
    void ChooseWhat();
    void ShowOutput();
    void OnWhatChanged();
    void UpdateControls();
    void OnSetup();
    void OnBrowse();
    int What() const;

    CTheDocument* m_document;
    std::shared_ptr<PrintEngine> m_engine;
    Mode m_mode;
    SelectedPages m_selected;
    int m_selectedOrders = 0;
    int m_selectedPackages = 0;

    QLabel* m_output = nullptr;
    QPushButton* m_setup = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_orders = nullptr;
    QRadioButton* m_packages = nullptr;
    QRadioButton* m_pages = nullptr;
    QCheckBox* m_unprintedOnly = nullptr;
    QCheckBox* m_includeHeld = nullptr;
    QCheckBox* m_headersOnly = nullptr;
    QCheckBox* m_noHeaders = nullptr;
    QTableWidget* m_grid = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    QSpinBox* m_nextNo = nullptr;
    QCheckBox* m_draftsPacks = nullptr;
    QCheckBox* m_draftsComposites = nullptr;
    QCheckBox* m_draftsGroups = nullptr;
    QCheckBox* m_batch = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The print setup dialog as the print dialog's "&Setup" opens it: true when
// the operator confirmed. Replaceable; until the setup dialog is installed
// there is none and "&Setup" is disabled.
using PrintSetupRunner = std::function<bool(QWidget* parent)>;
PrintSetupRunner SetPrintSetupRunner(PrintSetupRunner runner);
bool HasPrintSetupRunner();
