#pragma once
// CSqlJobSelectDlg: picks a job of the job database (open mode), names a new
// job with its scope and options (new-job mode), or edits the scope and
// options of the open job (properties mode). It fills its lists from the
// database connection it is given, searches the jobs while the operator
// types, and writes nothing to the database.
#include "app/ui/SqlSearchDialog.h"
#include "document/job/references/JobSelectDialog.h"

#include <QHash>
#include <QPair>

class QCheckBox;
class QComboBox;
class QPushButton;

class CSqlJobSelectDlg : public SqlSearchDialog {
    Q_OBJECT

public:
    enum Control {
        IDC_JOB_NAME = 4000,
        IDC_JOB_LIST = 4001,
        IDC_SEASON = 4002,
        IDC_WORKSPACE = 4003,
        IDC_ACCOUNT = 4004,
        IDC_OFFER = 4005,
        IDC_AUXILIARY = 4006,
        IDC_AUXILIARY_NAME = 4007,
        IDC_AUXILIARY_PATH = 4008,
        IDC_SUBSAMPLE = 4009,
        IDC_SETUP = 4080,      // kept hidden
        IDC_SETUP_TEXT = 4081, // kept hidden
    };

    // The request's database must be open.
    explicit CSqlJobSelectDlg(const JobSelectRequest& request);

    // After OK: what the operator chose. Lists without a selection give -1
    // in the properties mode and 0 otherwise.
    const JobSelectResult& Result() const { return m_result; }

    QLineEdit* JobName() const { return m_jobName; }
    CPickList* JobList() const { return m_list; }
    QComboBox* List(Control id) const;
    QCheckBox* AuxiliaryBox() const { return m_auxiliary; }
    QLineEdit* AuxiliaryName() const { return m_auxiliaryName; }
    QPushButton* OkButton() const { return m_ok; }

    void OnOK();

    // The scope filters the open mode starts from: those of the last open
    // that ended with OK in this run of the program.
    static void ForgetRememberedFilters();

private:
    bool IsOpenMode() const { return m_mode == JobSelectRequest::OpenJob; }
    bool IsPropertiesMode() const { return m_mode == JobSelectRequest::Properties; }

    QComboBox* AddList(class QGridLayout& grid, int row, int column, const QString& label, Control id);
    // The steps of the constructor: the controls laid out for the mode, the
    // lists filled with their presets and the job name set, then the
    // controls' signals connected.
    void BuildControls(const JobSelectRequest& request);
    void FillLists(const JobSelectRequest& request);
    void ConnectControls();
    void FillScopeList(QComboBox& list, const QByteArray& query, int preset);
    void FillSubSamples();
    void RefreshOffers();
    void RefreshPaths();
    void RefreshJobList();
    void OnScopeChanged();
    void OnJobSelected();
    void SyncAuxiliaryName();
    void UpdateOk();
    // Whether the auxiliary settings can be taken, and whether they changed.
    bool ValidateAuxiliary(bool* changed) const;
    bool ConfirmDuplicateName() const;
    // The data of the selected entry; with none, -1 in the properties mode
    // and 0 otherwise.
    int OutValue(const QComboBox& list) const;
    int SelectedId(const QComboBox& list) const;

    void AddRow(sql::Result& row) override;
    void RowsEnded() override;
    void RowsChanged() override { UpdateOk(); }
    void SelectionMoved() override { OnJobSelected(); }

    int m_mode;
    bool m_noOffer;
    int m_presetOffer;
    QString m_initialAuxiliaryName;
    QString m_initialAuxiliaryPath;
    bool m_filling = false;
    QHash<int, QPair<QString, QString>> m_jobs; // JobID to name and JobKey
    JobSelectResult m_result;

    QLineEdit* m_jobName = nullptr;
    QComboBox* m_season = nullptr;
    QComboBox* m_workspace = nullptr;
    QComboBox* m_account = nullptr;
    QComboBox* m_subSample = nullptr;
    QComboBox* m_offer = nullptr;
    QCheckBox* m_auxiliary = nullptr;
    QLineEdit* m_auxiliaryName = nullptr;
    QComboBox* m_auxiliaryPath = nullptr;
    QPushButton* m_ok = nullptr;
};

// The job selection dialog as RunJobSelectDialog runs it.
bool ShowJobSelectDialog(const JobSelectRequest& request, JobSelectResult& result);
