#pragma once
// CQuenvarFrame: the Orders screen. The order queue above, the print and
// digital previews side by side below, a toolbar at the top and a dock at
// the left edge for the tools bar of filters. It carries the operator's
// order commands, all on the production engine the main window hands it;
// the frame keeps no order data. Its commands enter the document's table
// with the frame (covering the table's own entries of the same ids) and
// leave it with the frame: they run, and their rules decide, also while
// another screen is shown.
#include "controls/frames/ChildFrame.h"

#include <QList>

class CAlphaToolBar;
class CQuenvar;
class CQuenvarPreviewView;
class CQuenvarQueueView;
class CQuenvarToolsDlg;
class CTheDocument;
class ProfileSplitter;
class QDockWidget;
class QScrollArea;
class QSplitter;

class CQuenvarFrame : public CChildFrame {
    Q_OBJECT

public:
    CQuenvarFrame(CTheDocument& document, CQuenvar& engine, QWidget* parent = nullptr);
    ~CQuenvarFrame() override;

    int GetScreenMenuId() const override { return 115; }

    // Gates the queue's background refresh (false while printing).
    void EnableQueueView(bool enable);

    // Puts a widget (the tools bar of filters) into the left dock, in a
    // scroll area of the dock's height.
    void SetToolsWidget(QWidget* widget);
    QDockWidget* ToolsDock() const { return m_toolsDock; }
    // The dock's tools bar; none while another widget (or none) is docked.
    CQuenvarToolsDlg* ToolsBar() const;

    CQuenvarQueueView& QueueView() const { return *m_queue; }
    CQuenvarPreviewView& PrintPreview() const { return *m_printPreview; }
    CQuenvarPreviewView& DigitalPreview() const { return *m_digitalPreview; }
    ProfileSplitter& MainSplitter() const { return *m_split; }
    CAlphaToolBar* ToolBar() const { return m_toolBar; }

    // The commands (public for the tests that run them without menus).
    void OnRefresh();
    void OnNotesRead();
    void OnRetouchingCompleted();
    void OnRemoveOrders();
    void OnResendDigital();
    void OnEditImage();
    void OnIdentify();
    void OnSort();
    void OnExport();
    // "Open specific job" and "Close open job": the tools bar's choices.
    void OnSpecificJob();
    void OnAllJobs();

protected:
    void OnScreenShown() override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateBars();
    void CreateClient();
    void AddCommands();
    void SaveLayout();
    // The selected orders and the orders of the selected items, in key order.
    QStringList AffectedOrders() const;

    CTheDocument& m_document;
    CQuenvar& m_engine;
    ProfileSplitter* m_split = nullptr;
    QSplitter* m_lower = nullptr;
    CQuenvarQueueView* m_queue = nullptr;
    CQuenvarPreviewView* m_printPreview = nullptr;
    CQuenvarPreviewView* m_digitalPreview = nullptr;
    CAlphaToolBar* m_toolBar = nullptr;
    QDockWidget* m_toolsDock = nullptr;
    QScrollArea* m_toolsScroll = nullptr; // the dock's widget, holding the tools bar
    QList<int> m_covered;                 // the ids the frame covers in the document's table
    bool m_sized = false;
};
