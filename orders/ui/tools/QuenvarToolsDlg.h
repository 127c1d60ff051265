#pragma once
// CQuenvarToolsDlg: the Orders screen's tools bar. Its controls set the
// engine's filters (jobs, view, notes, printer, offer, delivery option), its
// search and the print options (package kinds, item strips and order headers
// with their templates); every change goes straight to the engine.
//
// A search hides the jobs and view choices (no radio checked) and shows the
// frame's base title; the next use of a job, view, season, workspace,
// account, printer, offer or delivery control brings back the choices and
// the title from before the search. The frame whose title the bar writes is
// given (the main window by default); the job choice goes through
// RunJobSelectDialog.
#include "base/Event.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class CQuenvar;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

class CQuenvarToolsDlg : public QWidget, public EventSink {
    Q_OBJECT

public:
    enum JobsChoice { JobsNone = -1, JobsAll = 0, JobsSpecific = 1, JobsFiltered = 2 };
    enum ViewChoice { ViewNone = -1, ViewUnprinted = 0, ViewToday = 1, ViewYesterday = 2, ViewPrevious = 3 };

    // titleFrame: the frame titled by the job choices; none: the main window.
    explicit CQuenvarToolsDlg(CQuenvar& engine, QObject* titleFrame = nullptr, QWidget* parent = nullptr);
    ~CQuenvarToolsDlg() override;

    // "Open specific job" and "Close open job" of the frame: the "Specific"
    // and "All" radios.
    void OnSpecificJob();
    void OnAllJobs();

    long OnEvent(EventSource* source, Event* event) override;

    bool InSearchMode() const { return m_searchMode; }

    // The controls, for the frame's layout and for tests.
    QRadioButton* JobsRadio(int choice) const { return m_jobs[choice]; }
    QRadioButton* ViewRadio(int choice) const { return m_view[choice]; }
    QLineEdit* DaysEdit() const { return m_days; }
    QCheckBox* NotesBox() const { return m_notes; }
    QComboBox* SeasonList() const { return m_season; }
    QComboBox* WorkspaceList() const { return m_workspace; }
    QComboBox* AccountList() const { return m_account; }
    QLineEdit* SearchEdit() const { return m_search; }
    QToolButton* SearchButton() const { return m_searchButton; }
    QComboBox* PrinterList() const { return m_printer; }
    QComboBox* OfferList() const { return m_offer; }
    QComboBox* DeliveryList() const { return m_delivery; }
    QCheckBox* PacksBox() const { return m_packs; }
    QCheckBox* CompositesBox() const { return m_composites; }
    QCheckBox* GroupsBox() const { return m_groups; }
    QCheckBox* ItemStripsBox() const { return m_itemStrips; }
    QComboBox* ItemStripList() const { return m_itemStripList; }
    QCheckBox* OrderHeadersBox() const { return m_orderHeaders; }
    QComboBox* OrderHeaderList() const { return m_orderHeaderList; }

private:
    void BuildControls();
    void ConnectControls();
    void FillFilterLists();
    void FillTemplateLists();
    QObject* TitleFrame() const;

    // Search mode.
    void LeaveSearchMode(bool keepView = false);
    void ShowChoices();
    void OnSearch();

    // Handlers.
    void OnFilteredJobs();
    void OnJobGroupChanged();
    void OnViewChanged();
    void OnNotesChanged();
    void OnListFilterChanged();
    void OnPackageInclude();
    void OnItemStripInclude();
    void OnOrderHeaderInclude();

    CQuenvar& m_engine;
    QPointer<QObject> m_titleFrame;

    int m_jobsChoice = JobsAll;
    int m_viewChoice = ViewUnprinted;
    bool m_searchMode = false;
    int m_savedJobsChoice = JobsNone;
    int m_savedViewChoice = ViewNone;
    QString m_savedTitle;

    std::array<QRadioButton*, 3> m_jobs{};
    std::array<QRadioButton*, 4> m_view{};
    QButtonGroup* m_jobsGroup = nullptr;
    QButtonGroup* m_viewGroup = nullptr;
    QLineEdit* m_days = nullptr;
    QCheckBox* m_notes = nullptr;
    QComboBox* m_season = nullptr;
    QComboBox* m_workspace = nullptr;
    QComboBox* m_account = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_searchButton = nullptr;
    QComboBox* m_printer = nullptr;
    QComboBox* m_offer = nullptr;
    QComboBox* m_delivery = nullptr;
    QCheckBox* m_packs = nullptr;
    QCheckBox* m_composites = nullptr;
    QCheckBox* m_groups = nullptr;
    QCheckBox* m_itemStrips = nullptr;
    QComboBox* m_itemStripList = nullptr;
    QCheckBox* m_orderHeaders = nullptr;
    QComboBox* m_orderHeaderList = nullptr;
};
