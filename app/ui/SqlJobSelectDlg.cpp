/*
 * Builds and runs the modal dialog for opening a job, naming a new one or editing the open job's
 * settings, with the mode deciding which controls exist. The constructor lays out the controls,
 * fills the lists and only then connects their signals, so later changes by the operator drive the
 * refreshes. A change of name or scope starts a new search; its rows come back through AddRow,
 * which fills both the visible list and m_jobs, the lookup by job id. The handlers for scope and
 * selection do nothing while m_filling is set. OnOK checks the input and turns the controls into
 * m_result, which ShowJobSelectDialog hands out after an accepted run.
 */
#include "app/ui/SqlJobSelectDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/Globals.h"
#include "base/errors/OperatorQuestion.h"
#include "base/PathUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "base/ui/ModalDialog.h"
#include "controls/lists/PickList.h"
#include "document/images/auxiliary/AuxiliaryStore.h"
#include "document/job/JobPaths.h"
#include "document/job/JobName.h"
#include "document/sql/TheDocumentSQLHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kJobListWidth = 600;
// The job list shows at least this many rows, whatever room the other
// controls leave it.
constexpr int kListMinimumRows = 6;
// The dialog's size in tenths of dialog units: the same width in every
// mode, the open mode a little lower.
constexpr int kDialogWidth = 4590;
constexpr int kOpenDialogHeight = 3170;
constexpr int kDialogHeight = 3260;
// The sub-samples listed are those of individual portraits, the type new
// jobs get by default.
constexpr qint16 kSubSampleImageType = -1;

// An id of 0 stands for no filter, so a fresh value shows the jobs of every scope.
struct RememberedFilters {
    int season = 0;
    int workspace = 0;
    int account = 0;
};

// The static lives until the program ends and is shared by all dialogs. It is returned by
// reference because OnOK and ForgetRememberedFilters assign to it.
RememberedFilters& Remembered() {
    static RememberedFilters filters;
    return filters;
}

QString RowText(sql::Result& row, unsigned column) {
    sql::Value value;
    row.Get(column, &value);
    return value.ToQString();
}

// A null column reads as 0, which the callers take as no id or as not a default.
int Int(sql::Result& row, unsigned column) {
    sql::Value value;
    row.Get(column, &value);
    return value.IsNull() ? 0 : value.ToInt();
}

} // namespace

// The request's database is dereferenced here, so it must not be null; ShowJobSelectDialog tests
// that first. The order of the steps matters: filling needs the controls, and connecting last
// keeps the presets from setting off the handlers.
CSqlJobSelectDlg::CSqlJobSelectDlg(const JobSelectRequest& request)
    : SqlSearchDialog(request.parent, *request.database), m_mode(request.mode), m_noOffer(request.noOffer),
      m_presetOffer(request.offerId), m_initialAuxiliaryName(request.auxiliaryName),
      m_initialAuxiliaryPath(request.auxiliaryFolder) {
    setWindowTitle(request.title);
    BuildControls(request);
    FillLists(request);
    ConnectControls();
    UpdateOk();
}

// The sub-sample, offer and auxiliary controls are created outside the open mode only. Their
// pointers stay null in the open mode, so code that touches them must test the mode first.
void CSqlJobSelectDlg::BuildControls(const JobSelectRequest& request) {
    auto* layout = new QVBoxLayout(this);
    auto* scopes = new QGridLayout;
    m_season = AddList(*scopes, 0, 0, tr("&Season"), IDC_SEASON);
    m_workspace = AddList(*scopes, 1, 0, tr("&Workspace"), IDC_WORKSPACE);
    m_account = AddList(*scopes, 2, 0, tr("&Account"), IDC_ACCOUNT);

    m_jobName = new QLineEdit(this);
    m_jobName->setObjectName(QString::number(IDC_JOB_NAME));
    m_jobName->setMaxLength(kJobNameMaxLength);
    auto* nameRow = new QFormLayout;
    nameRow->addRow(tr("&Job"), m_jobName);
    m_list = new CPickList(this);
    m_list->SetDlgCtrlID(IDC_JOB_LIST);
    m_list->setObjectName(QString::number(IDC_JOB_LIST));
    m_list->setMinimumWidth(kJobListWidth);
    m_list->setMinimumHeight(RowHeight(*this) * kListMinimumRows);

    if (IsOpenMode()) {
        layout->addLayout(scopes);
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        layout->addWidget(line);
        layout->addLayout(nameRow);
        layout->addWidget(m_list, 1);
    } else {
        layout->addLayout(nameRow);
        layout->addWidget(m_list, 1);
        m_subSample = AddList(*scopes, 0, 2, tr("S&ubsample"), IDC_SUBSAMPLE);
        m_offer = AddList(*scopes, 1, 2, tr("&Offer"), IDC_OFFER);
        layout->addLayout(scopes);
        auto* group = new QGroupBox(this);
        auto* groupLayout = new QFormLayout(group);
        m_auxiliary = new QCheckBox(tr("Auxiliary file"), group);
        m_auxiliary->setObjectName(QString::number(IDC_AUXILIARY));
        // The box starts checked when the request already names an auxiliary file.
        m_auxiliary->setChecked(!request.auxiliaryName.isEmpty());
        m_auxiliaryName = new QLineEdit(request.auxiliaryName, group);
        m_auxiliaryName->setObjectName(QString::number(IDC_AUXILIARY_NAME));
        m_auxiliaryPath = new QComboBox(group);
        m_auxiliaryPath->setObjectName(QString::number(IDC_AUXILIARY_PATH));
        groupLayout->addRow(m_auxiliary);
        groupLayout->addRow(tr("&Filename"), m_auxiliaryName);
        groupLayout->addRow(tr("&Path"), m_auxiliaryPath);
        layout->addWidget(group);
    }
    // The Setup button and its text stay hidden: nothing sets up from here.
    auto* setupRow = new QHBoxLayout;
    auto* setup = new QPushButton(tr("Setup"), this);
    setup->setObjectName(QString::number(IDC_SETUP));
    auto* setupText = new QLabel(this);
    setupText->setObjectName(QString::number(IDC_SETUP_TEXT));
    setupRow->addWidget(setup);
    setupRow->addWidget(setupText, 1);
    setup->hide();
    setupText->hide();
    layout->addLayout(setupRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setDefault(true);
    // OK goes to OnOK and not straight to accept, because OnOK may refuse the input and keep the
    // dialog open.
    connect(m_ok, &QPushButton::clicked, this, &CSqlJobSelectDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const DialogBaseUnits base = SystemDialogBaseUnits();
    resize(HorizontalPixels(base, kDialogWidth),
           VerticalPixels(base, IsOpenMode() ? kOpenDialogHeight : kDialogHeight));
}

void CSqlJobSelectDlg::FillLists(const JobSelectRequest& request) {
    // The lists and their presets.
    int season = 0, workspace = 0, account = 0;
    // A new job takes no presets from the request: its three ids stay 0, so its scope lists start
    // at the [none] entry.
    if (IsPropertiesMode()) {
        season = request.seasonId;
        workspace = request.workspaceId;
        account = request.accountId;
    } else if (IsOpenMode()) {
        season = Remembered().season;
        workspace = Remembered().workspace;
        account = Remembered().account;
    }
    // Seasons, workspaces and accounts of this schema are all active and
    // none is a default.
    m_filling = true;
    // FillScopeList reads three columns: id, text and a default flag. The constant 0 fills the
    // place of the flag.
    FillScopeList(*m_season, "SELECT SeasonID,Description,0 FROM Seasons ORDER BY Description,SeasonID", season);
    FillScopeList(*m_workspace, "SELECT WorkspaceID,Description,0 FROM Workspaces ORDER BY Description,WorkspaceID",
                  workspace);
    FillScopeList(*m_account, "SELECT AccountID,Description,0 FROM Accounts ORDER BY Description,AccountID", account);
    // The offers and paths are filtered by the selected season, workspace and account, so the
    // three scope lists must be filled before them.
    if (!IsOpenMode()) {
        // Each list fills on its own: one that fails leaves the others.
        FillSubSamples();
        RefreshOffers();
        RefreshPaths();
    }
    m_filling = false;

    m_jobName->setFocus();
    m_list->SetItemHeight(RowHeight(*this));
    // The name has to be set before RefreshJobList, which searches for the text in the field. The
    // field's signal is not connected yet, so the first search is started by hand.
    const QString initialName = IsPropertiesMode() ? request.currentReference : QString();
    m_jobName->setText(initialName);
    RefreshJobList();
    if (!initialName.isEmpty())
        SyncAuxiliaryName();
}

void CSqlJobSelectDlg::ConnectControls() {
    WatchSearchField(*m_jobName, *m_list);
    // The auxiliary name follows the job name first, then the list is searched for the new text.
    connect(m_jobName, &QLineEdit::textChanged, this, [this] {
        SyncAuxiliaryName();
        RefreshJobList();
    });
    for (QComboBox* list : {m_season, m_workspace, m_account})
        connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CSqlJobSelectDlg::OnScopeChanged);
    // A double click reaches OnOK without passing the OK button, even when that is disabled. OnOK
    // therefore makes its own checks.
    connect(m_list, &CPickList::notify, this, [this](const NMHDR& record) {
        if (record.code == NM_CHANGED)
            OnJobSelected();
        else if (record.code == NM_DBLCLK)
            OnOK();
    });
    if (!IsOpenMode()) {
        connect(m_auxiliary, &QCheckBox::toggled, this, [this] {
            SyncAuxiliaryName();
            UpdateOk();
        });
        connect(m_auxiliaryName, &QLineEdit::textChanged, this, &CSqlJobSelectDlg::UpdateOk);
        connect(m_auxiliaryPath, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CSqlJobSelectDlg::UpdateOk);
    }
}

// Each call takes two grid columns, the caption in column and the list in the next one. Calls with
// columns 0 and 2 thus put two captioned lists side by side. The object name is the decimal
// control id, by which List finds the box again, and the buddy lets the caption's shortcut key
// move the focus to the list.
QComboBox* CSqlJobSelectDlg::AddList(QGridLayout& grid, int row, int column, const QString& label, Control id) {
    auto* list = new QComboBox(this);
    list->setObjectName(QString::number(id));
    auto* caption = new QLabel(label, this);
    caption->setBuddy(list);
    grid.addWidget(caption, row, column);
    grid.addWidget(list, row, column + 1);
    return list;
}

// Gives null for an id that has no combo box in the current mode, such as IDC_OFFER in the open
// mode.
QComboBox* CSqlJobSelectDlg::List(Control id) const {
    return findChild<QComboBox*>(QString::number(id));
}

void CSqlJobSelectDlg::ForgetRememberedFilters() {
    Remembered() = RememberedFilters();
}

// Picks the entry to select while the rows arrive. A preset wins over a default wherever it
// stands: with default 3 read before preset 7, 7 replaces 3, and with 7 read first, 3 is passed
// over because an id is already chosen. Defaults are ignored in the properties mode.
void CSqlJobSelectDlg::FillScopeList(QComboBox& list, const QByteArray& query, int preset) {
    int selectedId = -1;
    RunListStep([&] {
        auto rows = Connection().Execute(query);
        while (rows->Next()) {
            const int id = Int(*rows, 0);
            list.addItem(RowText(*rows, 1), id);
            const bool isDefault = Int(*rows, 2) != 0;
            if ((preset != 0 && preset == id) || (!IsPropertiesMode() && selectedId < 0 && isDefault))
                selectedId = id;
        }
    });
    // The entry for no scope carries the id 0 and is put on top after the rows, so the selection
    // is then looked up by id and not by row position.
    list.insertItem(0, IsOpenMode() ? QStringLiteral("*") : tr("[none]"), 0);
    // The index is set explicitly because a combo box selects its first added entry by itself. In
    // the properties mode a preset of 0 or one not in the list leaves nothing selected, which
    // OutValue reports as -1.
    if (selectedId >= 0)
        list.setCurrentIndex(list.findData(selectedId));
    else
        list.setCurrentIndex(IsPropertiesMode() ? -1 : 0);
    // With just the fixed entry there is nothing to choose, so the list is disabled.
    list.setEnabled(list.count() != 1);
}

// Unlike the scope lists, this one has no [none] entry. For a new job the last row marked as
// default is selected, or the first row when none is marked.
void CSqlJobSelectDlg::FillSubSamples() {
    RunListStep([&] {
        auto statement = Connection().Prepare("SELECT SubSampleID,Description,IsDefault FROM SubSamples WHERE Type=? "
                                              "ORDER BY Description,SubSampleID",
                                              1);
        statement->BindValue(0, sql::Value(static_cast<short>(kSubSampleImageType)));
        auto rows = statement->Execute();
        while (rows->Next()) {
            m_subSample->addItem(RowText(*rows, 1), Int(*rows, 0));
            if (!IsPropertiesMode() && Int(*rows, 2) != 0)
                m_subSample->setCurrentIndex(m_subSample->count() - 1);
        }
    });
    // The properties mode clears the selection that Qt made with the first entry, so an untouched
    // list gives -1 and not the first sub-sample.
    if (IsPropertiesMode())
        m_subSample->setCurrentIndex(-1);
    else if (m_subSample->currentIndex() < 0 && m_subSample->count() > 0)
        m_subSample->setCurrentIndex(0);
    m_subSample->setEnabled(m_subSample->count() != 1);
}

// For filtering, no selection and the fixed first entry mean the same: 0, no restriction. Results
// go through OutValue, which keeps the two apart in the properties mode.
int CSqlJobSelectDlg::SelectedId(const QComboBox& list) const {
    return list.currentIndex() < 0 ? 0 : list.currentData().toInt();
}

// In the properties mode an untouched empty selection gives -1, while a picked [none] gives 0, so
// the caller can tell them apart.
int CSqlJobSelectDlg::OutValue(const QComboBox& list) const {
    if (list.currentIndex() < 0)
        return IsPropertiesMode() ? -1 : 0;
    return list.currentData().toInt();
}

// Refills the offers for the current scope and keeps the operator's choice when it is still among
// them. Otherwise the selection falls back to a default row, then to [none].
void CSqlJobSelectDlg::RefreshOffers() {
    if (m_noOffer) {
        m_offer->clear();
        m_offer->setEnabled(false);
        return;
    }
    const int season = SelectedId(*m_season), workspace = SelectedId(*m_workspace), account = SelectedId(*m_account);
    // This must be read before the list is cleared. On the first call the list is empty, so the
    // offer of the request is used; later calls keep what is selected.
    const int keep = m_offer->currentIndex() >= 0 ? m_offer->currentData().toInt() : m_presetOffer;
    const QSignalBlocker quiet(m_offer);
    m_offer->setUpdatesEnabled(false);
    m_offer->clear();
    m_offer->addItem(tr("[none]"), 0);
    int chosen = -1, firstDefault = -1;
    RunListStep([&] {
        // Offers belong to a scope, never to one job.
        QByteArray filter = MakeScopeFilter(season, workspace, account, 0);
        // This cuts the job condition out of the shared filter by its exact text. If
        // MakeScopeFilter words it differently, nothing is replaced and the condition stays in the
        // query.
        filter.replace(" AND JobID IS NULL", "");
        auto rows = Connection().Execute("SELECT OfferID,Description,0 FROM Offers WHERE " + filter +
                                         " ORDER BY Description,OfferID");
        while (rows->Next()) {
            const int id = Int(*rows, 0);
            m_offer->addItem(RowText(*rows, 1), id);
            if (id == keep && chosen < 0)
                chosen = m_offer->count() - 1;
            if (Int(*rows, 2) != 0 && firstDefault < 0)
                firstDefault = m_offer->count() - 1;
        }
    });
    m_offer->setEnabled(m_offer->count() != 1);
    m_offer->setUpdatesEnabled(true);
    m_offer->setCurrentIndex(chosen >= 0 ? chosen : (firstDefault >= 0 ? firstDefault : 0));
}

// Refills the auxiliary folders for the current scope and looks for the request's folder among
// them, not for the one last picked.
void CSqlJobSelectDlg::RefreshPaths() {
    const int season = SelectedId(*m_season), workspace = SelectedId(*m_workspace), account = SelectedId(*m_account);
    // Without the blocker, clearing and refilling would run UpdateOk on a half-filled list. Both
    // callers run UpdateOk later, once the list is complete.
    const QSignalBlocker quiet(m_auxiliaryPath);
    m_auxiliaryPath->setUpdatesEnabled(false);
    m_auxiliaryPath->clear();
    RunListStep([&] {
        // The sort order also decides the default, since the last row is taken when the initial
        // folder is not listed. The parentheses keep the scope filter a single condition beside
        // the type.
        auto rows = Connection().Execute("SELECT Path FROM Paths WHERE Type=" + QByteArray::number(JobPathAuxiliary) +
                                         " AND (" + MakeScopeFilter(season, workspace, account, 0) +
                                         ") ORDER BY AccountID DESC,SeasonID DESC,Sequence");
        while (rows->Next())
            m_auxiliaryPath->addItem(RowText(*rows, 0));
    });
    // The path the job has (or was given), else the last of the list.
    int chosen = -1;
    // Letter case is ignored, and of several matches the last one wins.
    for (int i = 0; i < m_auxiliaryPath->count(); ++i) {
        if (m_auxiliaryPath->itemText(i).compare(m_initialAuxiliaryPath, Qt::CaseInsensitive) == 0)
            chosen = i;
    }
    // With three paths this selects index 2; with no paths it gives -1, which is no selection. The
    // properties mode selects nothing in place of a folder that is not listed.
    if (chosen < 0 && !IsPropertiesMode())
        chosen = m_auxiliaryPath->count() - 1;
    m_auxiliaryPath->setEnabled(m_auxiliaryPath->count() > 0);
    m_auxiliaryPath->setUpdatesEnabled(true);
    m_auxiliaryPath->setCurrentIndex(chosen);
    if (m_auxiliaryPath->count() == 0)
        m_auxiliaryPath->setPlaceholderText(tr("No paths defined. Cannot create job."));
}

// Builds the search from the scopes that are set and leaves out those with id 0. Season 3 and
// account 5 give " AND SeasonID=3 AND AccountID=5" after the name condition; the leading spaces of
// the column texts keep the words apart.
void CSqlJobSelectDlg::RefreshJobList() {
    QStringList filter;
    const struct {
        const char* column;
        int id;
    } scopes[] = {{" SeasonID=", SelectedId(*m_season)},
                  {" WorkspaceID=", SelectedId(*m_workspace)},
                  {" AccountID=", SelectedId(*m_account)}};
    for (const auto& scope : scopes) {
        if (scope.id != 0)
            filter << QLatin1String(scope.column) + QString::number(static_cast<unsigned>(scope.id));
    }
    m_list->ResetContent();
    // AddRow reads these columns by position, so their order must match it. The typed text goes to
    // StartSearch separately for the placeholder.
    QByteArray statement = "SELECT Name,JobID,JobKey FROM Jobs WHERE Name LIKE ?";
    if (!filter.isEmpty())
        statement += " AND" + filter.join(QLatin1String(" AND")).toUtf8();
    statement += " AND IsActive!=0 ORDER BY Name,JobID";
    StartSearch(statement, m_jobName->text());
}

// Stores the job id as the value of the list row and the name and key under that id in m_jobs. The
// id is the key because several jobs can share a name. RefreshJobList does not empty m_jobs, so a
// job found again overwrites its earlier entry.
void CSqlJobSelectDlg::AddRow(sql::Result& row) {
    const QString name = RowText(row, 0);
    sql::Value id;
    row.Get(1, &id);
    const int index = m_list->AddItem(name, !IsOpenMode());
    m_list->SetItemValue(index, Variant::FromUInt(static_cast<unsigned>(id.ToInt())));
    m_jobs.insert(id.ToInt(), {name, RowText(row, 2)});
}

// A single hit in the open mode is selected for the operator. m_filling keeps OnJobSelected from
// copying its name into the field: if typing "Spr" finds only "Spring 1", the field still reads
// "Spr" and typing can go on.
void CSqlJobSelectDlg::RowsEnded() {
    if (IsOpenMode() && m_list->GetCount() == 1) {
        m_filling = true;
        m_list->SetCurSel(0);
        m_filling = false;
    }
}

// UpdateOk comes last because the refreshed paths help decide whether OK is allowed, and
// RefreshPaths blocks the signal that would report their change.
void CSqlJobSelectDlg::OnScopeChanged() {
    if (m_filling)
        return;
    RefreshJobList();
    if (!IsOpenMode()) {
        RefreshOffers();
        RefreshPaths();
    }
    UpdateOk();
}

void CSqlJobSelectDlg::OnJobSelected() {
    if (m_filling)
        return;
    const int selection = m_list->GetCurSel();
    // Setting the text runs RefreshJobList through textChanged, which empties the list, so the
    // selection index must not be used after it. A name equal to the text in the field raises no
    // signal and starts no search.
    if (selection >= 0) {
        // A changed name searches again with the whole name.
        m_jobName->setText(m_list->GetItemText(selection));
        m_jobName->end(false);
    }
    UpdateOk();
}

// For a new job with the box checked, each change of the job name overwrites the auxiliary name,
// even one typed by hand. The mode is tested first because the box does not exist in the open
// mode.
void CSqlJobSelectDlg::SyncAuxiliaryName() {
    if (m_mode == JobSelectRequest::NewJob && m_auxiliary->isChecked())
        m_auxiliaryName->setText(m_jobName->text());
}

// Opening needs a selected row; the other modes need a name and acceptable auxiliary settings.
// JobNameProblem is consulted only in OnOK, so an enabled button does not yet mean that the name
// is accepted.
void CSqlJobSelectDlg::UpdateOk() {
    if (IsOpenMode()) {
        m_ok->setEnabled(m_list->GetCurSel() >= 0);
        return;
    }
    m_auxiliaryName->setEnabled(m_auxiliary->isChecked());
    m_auxiliaryPath->setEnabled(m_auxiliary->isChecked() && m_auxiliaryPath->count() > 0);
    m_ok->setEnabled(!m_jobName->text().isEmpty() && ValidateAuxiliary(nullptr));
}

bool CSqlJobSelectDlg::ValidateAuxiliary(bool* changed) const {
    if (IsOpenMode())
        return true;
    const QString name = m_auxiliaryName->text();
    const QString path = m_auxiliaryPath->currentText();
    // A new job counts as changed in any case, as it has no auxiliary file of its own yet.
    const bool isChanged =
            m_mode == JobSelectRequest::NewJob || name != m_initialAuxiliaryName || path != m_initialAuxiliaryPath;
    // Set before the test of the box, so the caller learns of a change even when the auxiliary
    // file is switched off. In the open mode it is left as it was.
    if (changed)
        *changed = isChanged;
    if (!m_auxiliary->isChecked())
        return true;
    // A name is required in any case. A missing folder is tolerated if nothing changed: a job that
    // came with the name "a" and no folder passes as it is, but renaming it to "b" without picking
    // a folder fails.
    return !name.isEmpty() && !(isChanged && path.isEmpty() && m_initialAuxiliaryPath.isEmpty());
}

// Asks only when the count is above 0. The count includes inactive jobs, which the list leaves
// out, so the question can come up for a name the operator does not see there.
bool CSqlJobSelectDlg::ConfirmDuplicateName() const {
    auto statement = Connection().Prepare("SELECT COUNT(*) FROM Jobs WHERE Name=?", 1);
    statement->BindValue(0, sql::Value::FromText(m_jobName->text()));
    if (statement->Execute()->GetScalar(true).ToInt() == 0)
        return true;
    return AskOperator({const_cast<CSqlJobSelectDlg*>(this),
                        tr("A job with this name already exists. Are you sure want to create a new job with this "
                           "name?")});
}

// Starts from an empty result, so a refused attempt leaves nothing behind for the next one. The
// scope ids are taken in every mode, and the open mode ends in its own branch.
void CSqlJobSelectDlg::OnOK() {
    m_result = JobSelectResult();
    m_result.seasonId = OutValue(*m_season);
    m_result.workspaceId = OutValue(*m_workspace);
    m_result.accountId = OutValue(*m_account);
    if (IsOpenMode()) {
        const int selection = m_list->GetCurSel();
        if (selection < 0) {
            reject();
            return;
        }
        // Reads back the unsigned value that AddRow stored; the name and key then come from
        // m_jobs.
        m_result.jobId = static_cast<int>(m_list->GetItemValue(selection).uintVal);
        const auto job = m_jobs.value(m_result.jobId);
        m_result.name = job.first;
        m_result.jobKey = job.second;
        // The filters are remembered only on this path, so a cancelled dialog leaves the earlier
        // ones in place. In the open mode OutValue gives 0 for no selection, so no -1 gets stored.
        Remembered() = {m_result.seasonId, m_result.workspaceId, m_result.accountId};
        accept();
        return;
    }

    const QString problem = JobNameProblem(m_jobName->text());
    if (!problem.isEmpty()) {
        ShowMessage(problem, ReportIcon::Warning);
        m_jobName->setFocus();
        return;
    }
    bool changed = false;
    if (!ValidateAuxiliary(&changed))
        return;
    // OK is an action of its own: it asks the server again, and a name that
    // could not be checked creates nothing.
    if (m_mode == JobSelectRequest::NewJob) {
        bool confirmed = false;
        if (!RunReported([&] { confirmed = ConfirmDuplicateName(); }) || !confirmed)
            return;
    }
    const bool auxiliary = m_auxiliary->isChecked();
    // In the properties mode an unchanged name and folder refer to the file the job already has,
    // so its existence raises no question.
    if (changed && auxiliary) {
        const QString file = AddTrailingSeparator(m_auxiliaryPath->currentText()) + m_auxiliaryName->text() +
                             AuxiliaryFileExtension();
        if (QFileInfo::exists(ToLocalPath(file))) {
            if (!AskOperator({this, tr("An auxiliary file with this path/name already exists. This file may belong "
                                       "to another job. If you continue, you will overwrite this file. You should "
                                       "answer No now and set another auxiliary name. ") +
                                            QStringLiteral("\n\n") +
                                            tr("Are you sure want to create a new job with this auxiliary name?")}))
                return;
            // Set only after the operator agreed to overwrite; the dialog itself leaves the file
            // alone.
            m_result.replaceExisting = true;
        }
    }
    m_result.name = m_jobName->text();
    m_result.subSampleId = OutValue(*m_subSample);
    // Without offers the list is empty and would give -1 in the properties mode, so 0 is set
    // directly.
    m_result.offerId = m_noOffer ? 0 : OutValue(*m_offer);
    m_result.auxiliaryFile = auxiliary;
    // With the box unchecked the name and folder stay empty in the result, whatever the fields
    // hold.
    if (auxiliary) {
        m_result.auxiliaryName = m_auxiliaryName->text();
        m_result.auxiliaryFolder = m_auxiliaryPath->currentText();
    }
    accept();
}

// Returns false without showing anything when there is no database. On cancel, result keeps what
// the caller had in it.
bool ShowJobSelectDialog(const JobSelectRequest& request, JobSelectResult& result) {
    if (!request.database)
        return false;
    CSqlJobSelectDlg dialog(request);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    result = dialog.Result();
    return true;
}
