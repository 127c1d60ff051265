// The document's File commands: New, Open, Close and the generic document
// commands, the recent-file list and the opening of a reference given by the
// recent-file list or the command line. Each command that changes the job
// ends by retitling the main window with the job's title.
#include "document/TheDocument.h"

#include "base/errors/CommandFailureExplainer.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/errors/OperatorExplainedError.h"
#include "base/errors/OperatorQuestion.h"
#include "base/options/Options.h"
#include "document/job/JobDeleted.h"
#include "document/job/references/JobSelection.h"
#include "document/job/shell/FileCommands.h"
#include "document/job/shell/FrameTitle.h"
#include "document/job/shell/RecentFileList.h"

void CTheDocument::RegisterFileCommands() {
    const auto needsJob = [this](CommandTable::State& state) { state.enabled = IsJobOpen(); };
    const auto never = [](CommandTable::State& state) { state.enabled = false; };
    // The table reports what a handler throws; a half-done change may have
    // changed the job, so the title is made again.
    m_commands.SetFailureHook([this] { Retitle(); });
    // A command failing because another workstation deleted the open job
    // says so once and closes the job; nothing else is lost. Whether the row
    // is gone is asked only after a failure, and a server that cannot answer
    // leaves the failure to be reported as it is.
    SetCommandFailureExplainer(m_commands, [this] {
        bool deleted = false;
        try {
            throw;
        } catch (const JobDeletedError&) {
            deleted = true;
        } catch (...) {
        }
        try {
            deleted = deleted || (IsJobOpen() && IsJobDeletedElsewhere(Backend().Jobs()));
        } catch (...) {
            return false;
        }
        if (!deleted)
            return false;
        ShowMessage(JobDeletedText(), ReportIcon::Warning);
        RunReported([this] { CloseJob(); });
        return true;
    });
    m_commands.Add(ID_FILE_NEW, [this] { OnFileNew(); });
    m_commands.Add(ID_FILE_OPEN, [this] { OnFileOpen(); });
    m_commands.Add(
            ID_FILE_CLOSE, [this] { OnFileClose(); }, needsJob);
    // No back-end of this program saves a job as a file: always disabled.
    m_commands.Add(
            ID_FILE_SAVE, [this] { OnFileSave(); }, never);
    m_commands.Add(
            ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); }, never);
    m_commands.Add(
            ID_FILE_CLOSE_COMPACT, [this] { OnFileCloseCompact(); }, never);
    m_commands.Add(ID_NEW_SQL_JOB, [this] { OnNewSqlJob(); });
    m_commands.Add(ID_OPEN_SQL_JOB, [this] { OnOpenSqlJob(); });
    m_commands.Add(
            ID_FILE_DELETE, [this] { OnFileDelete(); },
            [this](CommandTable::State& state) { state.enabled = GetBackendKind() == 1 && IsJobOpen(); });
    // The SQL back-end looks subjects up, of any job, from an open one.
    m_commands.Add(
            ID_LOOKUP_SUBJECT, [this] { OnLookupSubject(); },
            [this](CommandTable::State& state) { state.enabled = GetBackendKind() == 1 && IsJobOpen(); });
    for (int id : kMergeCommandIds)
        m_commands.SetUpdateRule(id, needsJob);
    m_commands.SetHandler(ID_SQL_PROPERTIES, [this] { Backend().Jobs().EditJobProperties(MainFrame()); });
    // The recent-file list's entries: the one opened becomes the latest.
    for (int id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_LAST; ++id) {
        const int index = id - ID_FILE_MRU_FILE1;
        m_commands.Add(
                id,
                [this, index] {
                    const QString entry = ApplicationRecentFiles().Entries().value(index);
                    if (!entry.isEmpty() && OpenDocumentFile(entry))
                        ApplicationRecentFiles().Add(GetJobPathName());
                },
                [index](CommandTable::State& state) {
                    state.enabled = index < ApplicationRecentFiles().Entries().size();
                });
    }
}

bool CTheDocument::MayChangeJob() {
    return !GetBackend() || Backend().Jobs().CanChangeJob();
}

void CTheDocument::Retitle() {
    RetitleMainFrame(IsJobOpen() ? GetJobTitle() : QString());
}

void CTheDocument::OnFileNew() {
    if (GetDocumentKind() == 1)
        OnNewSqlJob();
}

void CTheDocument::OnFileOpen() {
    if (GetDocumentKind() == 1)
        OnOpenSqlJob();
}

void CTheDocument::OnNewSqlJob() {
    if (!MayChangeJob())
        return;
    QString reference;
    JobProperties properties;
    if (!SelectJob(MainFrame(), NewJobTitle(), true, reference, &properties))
        return;
    if (IsJobOpen())
        CloseJob();
    if (!SwitchBackendKind(1))
        return;
    if (!CreateJob(reference, 0, properties, true))
        return;
    // The created job's reference, with its new key.
    ApplicationRecentFiles().Add(GetJobPathName());
    Retitle();
}

void CTheDocument::OnOpenSqlJob() {
    if (!MayChangeJob())
        return;
    QString reference;
    if (!SelectJob(MainFrame(), OpenJobTitle(), false, reference, nullptr))
        return;
    if (GetBackendKind() == 1 && IsJobOpen() && GetJobPathName().compare(reference, Qt::CaseInsensitive) == 0)
        return;
    if (GetBackend() && !CloseJob())
        return;
    if (!SwitchBackendKind(1))
        return;
    if (!OpenJobReference(reference, kDocumentOpenJobBits))
        return;
    ApplicationRecentFiles().Add(reference);
    Retitle();
}

void CTheDocument::OnFileClose() {
    if (!GetOptions().FileOnNew && !MayChangeJob())
        return;
    if (!CloseJob())
        return;
    Retitle();
}

void CTheDocument::OnFileCloseCompact() {
    if (!GetOptions().FileOnNew && !MayChangeJob())
        return;
    if (!Backend().Jobs().CompactJob())
        return;
    Retitle();
}

void CTheDocument::OnFileSave() {
    if (IsBusy())
        return;
    if (Backend().Jobs().SaveJob()) {
        ApplicationRecentFiles().Add(GetJobPathName());
        Retitle();
    }
}

void CTheDocument::OnFileSaveAs() {
    if (IsBusy())
        return;
    if (Backend().Jobs().SaveJobAs(GetJobPathName())) {
        ApplicationRecentFiles().Add(GetJobPathName());
        Retitle();
    }
}

void CTheDocument::OnFileDelete() {
    if (!IsJobOpen() || !MayChangeJob())
        return;
    const QString title = GetJobTitle();
    if (!AskOperator({MainFrame(), DeleteJobQuestion(title)}))
        return;
    const QString reference = GetJobPathName();
    try {
        Backend().Jobs().DeleteJob();
    } catch (const std::exception& e) {
        // The deletion was rolled back, but the job was closed on the way:
        // it stays the operator's open job. A server out of reach fails the
        // reopening too, and is said once, below.
        const bool explained = dynamic_cast<const OperatorExplainedError*>(&e) != nullptr;
        if (!IsJobOpen()) {
            try {
                OpenJobReference(reference, kDocumentOpenJobBits);
            } catch (...) {
                if (!explained)
                    ShowCurrentException();
            }
        }
        throw CMyException(E_FAIL, DeleteJobFailedText(title, OperatorTextOf(e)));
    }
    Retitle();
}

void CTheDocument::OnLookupSubject() {
    Backend().JobReferences().FindSubject();
}

CTheDocument* CTheDocument::OpenDocumentFile(const QString& path) {
    CTheDocument* opened = nullptr;
    // Not a command of the table (the command line and the recent files open
    // through here): the same guard, by hand.
    const bool ran = RunReported([&] {
        if (!GetOptions().FileOnNew && !MayChangeJob())
            return;
        if (IsJobOpen()) {
            if (GetJobPathName().compare(path, Qt::CaseInsensitive) == 0) {
                opened = this;
                return;
            }
            CloseJob();
        }
        if (!OpenJobReference(path, kDocumentOpenJobBits))
            return;
        if (Backend().Jobs().IsJobReadOnly())
            ShowMessage(ReadOnlyJobText());
        Retitle();
        opened = this;
    });
    if (!ran)
        RunReported([this] { Retitle(); });
    return opened;
}
