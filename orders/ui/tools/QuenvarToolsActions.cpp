// CQuenvarToolsDlg: what each control does, and the search mode.
#include "orders/ui/tools/QuenvarToolsDlg.h"

#include "document/job/shell/FrameTitle.h"
#include "document/job/references/JobSelectDialog.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarSettings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Checks the button of the id, or none for a negative id.
void ShowChoice(QButtonGroup* group, int id) {
    // Neither way of setting the buttons emits idClicked, so showing a choice does not run the
    // action that belongs to it.
    if (id >= 0) {
        group->button(id)->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last button, so the rule is lifted while all are
    // cleared.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

// Gives 0, meaning no restriction, for the first row, for a list without a current item and for
// negative data.
unsigned ListId(const QComboBox* list) {
    const int id = list->currentData().toInt();
    return id > 0 ? static_cast<unsigned>(id) : 0;
}

} // namespace

// Puts the buttons in line with the two choice members. The three lists are usable only with the
// filtered jobs, the number of days only with the previous days.
void CQuenvarToolsDlg::ShowChoices() {
    ShowChoice(m_jobsGroup, m_jobsChoice);
    ShowChoice(m_viewGroup, m_viewChoice);
    for (QComboBox* list : {m_season, m_workspace, m_account})
        list->setEnabled(m_jobsChoice == JobsFiltered);
    m_days->setEnabled(m_viewChoice == ViewPrevious);
}

// Restores what the first search had put aside, and does nothing outside search mode, so the
// handlers can call it freely. keepView is for a caller that has already set a new view, which the
// saved one would overwrite. The engine is not told anything here; that is left to the caller.
void CQuenvarToolsDlg::LeaveSearchMode(bool keepView) {
    if (!m_searchMode)
        return;
    m_jobsChoice = m_savedJobsChoice;
    if (!keepView)
        m_viewChoice = m_savedViewChoice;
    ShowChoices();
    // The saved caption is the base title, or the base title and a job name.
    const QString base = FrameBaseTitle(TitleFrame());
    // With the base "Quenvar", a saved "Quenvar - Spring" gives the job name "Spring", and a saved
    // "Quenvar" gives none.
    const QString prefix = base + QLatin1String(" - ");
    SetFrameTitle(TitleFrame(), m_savedTitle.startsWith(prefix) ? m_savedTitle.mid(prefix.size()) : QString());
    m_savedJobsChoice = JobsNone;
    m_savedViewChoice = ViewNone;
    m_savedTitle.clear();
    m_searchMode = false;
    m_search->clear(); // the list no longer shows what it found
}

// The button is disabled for fewer than two characters, but the Return key also arrives here, so
// the length is checked again.
void CQuenvarToolsDlg::OnSearch() {
    const QString text = m_search->text();
    if (text.size() < 2)
        return;
    // Only the first search saves the choices and the caption. A second one in a row would save
    // the cleared choices over them.
    if (!m_searchMode) {
        m_savedJobsChoice = m_jobsChoice;
        m_savedViewChoice = m_viewChoice;
        m_jobsChoice = JobsNone;
        m_viewChoice = ViewNone;
        ShowChoices();
        QObject* frame = TitleFrame();
        m_savedTitle = frame ? frame->property("windowTitle").toString() : QString();
        SetFrameTitle(frame, QString());
        m_searchMode = true;
    }
    // The beep tells that the engine returned false for the text; search mode stays on, so another
    // text can be tried.
    if (!m_engine.SetSearch(text))
        QApplication::beep();
}

void CQuenvarToolsDlg::OnAllJobs() {
    LeaveSearchMode();
    m_jobsChoice = JobsAll;
    ShowChoices();
    SetFrameTitle(TitleFrame(), QString());
    m_engine.SetAllJobs();
}

void CQuenvarToolsDlg::OnSpecificJob() {
    // Search mode ends before the dialog opens, so cancelling shows the choice that held before
    // the search.
    LeaveSearchMode();
    JobSelectRequest request;
    request.parent = this;
    request.title = QStringLiteral("Job orders");
    request.database = m_engine.Connection().get();
    request.mode = JobSelectRequest::OpenJob;
    JobSelectResult result;
    if (!RunJobSelectDialog(request, result)) {
        ShowChoices(); // the click checked "Specific": show the choice as it was
        return;
    }
    SetFrameTitle(TitleFrame(), result.name);
    m_engine.SetJobFilter(static_cast<unsigned>(result.jobId));
    m_jobsChoice = JobsSpecific;
    ShowChoices();
}

// With 4 chosen as season and the first row in the other two lists, the engine gets 4, 0, 0.
void CQuenvarToolsDlg::OnFilteredJobs() {
    LeaveSearchMode();
    m_jobsChoice = JobsFiltered;
    ShowChoices();
    SetFrameTitle(TitleFrame(), QString());
    m_engine.SetJobGroupFilter(ListId(m_season), ListId(m_workspace), ListId(m_account));
}

void CQuenvarToolsDlg::OnJobGroupChanged() {
    LeaveSearchMode();
    m_engine.SetJobGroupFilter(ListId(m_season), ListId(m_workspace), ListId(m_account));
}

// Serves both the view buttons and every edit of the days. The checked button is stored before
// search mode ends, and true is passed so that the saved view does not replace it.
void CQuenvarToolsDlg::OnViewChanged() {
    const int checked = m_viewGroup->checkedId();
    if (checked >= 0)
        m_viewChoice = checked;
    LeaveSearchMode(true);
    switch (m_viewChoice) {
    case ViewToday:
        m_engine.ShowToday();
        break;
    case ViewYesterday:
        m_engine.ShowYesterday();
        break;
    case ViewPrevious:
        // An empty field converts to 0 days.
        m_engine.ShowPreviousDays(m_days->text().toUInt());
        break;
    default:
        m_engine.ShowUnprinted();
        break;
    }
    ShowChoices();
}

// The box has three states and each sends its own value; the default branch is the partly checked
// state in which the box starts.
void CQuenvarToolsDlg::OnNotesChanged() {
    switch (m_notes->checkState()) {
    case Qt::Checked:
        m_engine.SetNotesFilter(256);
        break;
    case Qt::Unchecked:
        m_engine.SetNotesFilter(0);
        break;
    default:
        m_engine.SetNotesFilter(1);
        break;
    }
}

void CQuenvarToolsDlg::OnListFilterChanged() {
    LeaveSearchMode();
    // One list holds printers and printer families, told apart by sign: 12 gives printer 12 and
    // family 0, -5 gives printer 0 and family 5, and 0 clears both.
    const int printer = m_printer->currentData().toInt();
    m_engine.SetPrinterFilter(printer > 0 ? static_cast<unsigned>(printer) : 0,
                              printer > 0 ? 0 : static_cast<unsigned>(-printer));
    m_engine.SetOfferFilter(ListId(m_offer));
    m_engine.SetDeliveryOptionFilter(m_delivery->currentData().toString());
}

void CQuenvarToolsDlg::OnPackageInclude() {
    // The three boxes are passed together, whichever of them was toggled.
    SetPackageInclude(m_packs->isChecked(), m_composites->isChecked(), m_groups->isChecked());
}

void CQuenvarToolsDlg::OnItemStripInclude() {
    SetItemStripInclude(m_itemStrips->isChecked(), false);
    // The template can be picked only while strips are included.
    m_itemStripList->setEnabled(m_itemStrips->isChecked());
}

void CQuenvarToolsDlg::OnOrderHeaderInclude() {
    SetOrderHeaderInclude(m_orderHeaders->isChecked(), false);
    m_orderHeaderList->setEnabled(m_orderHeaders->isChecked());
}
