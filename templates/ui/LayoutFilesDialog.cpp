/*
 * Handles the buttons, file box and member table of a dialog that edits the list files of one
 * folder, leaving the typed file data to overridable methods. Slots do their work inside
 * RunReported, whose result tells accept() whether the work succeeded. Choosing, opening or
 * creating a file first saves the working copy, because the selection that follows replaces it.
 * Box entries are indexed like the listed files, with m_selection as the current one, and table
 * rows are indexed like the members, so both sides must change together.
 */
#include "templates/ui/LayoutFilesDialog.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/errors/OperatorQuestion.h"
#include "templates/ui/DialogHooks.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace {

// The extension of members; that of the list files comes with the texts.
const QString kLayoutExtension = QStringLiteral("plt");

} // namespace

// The captions are read from texts before it is moved into m_texts. Members are initialised in the
// order the class declares them, not the order written here, so m_texts has to be declared after
// the buttons. Start is left to the derived constructor, since overrides cannot be reached from
// here.
LayoutFilesDialog::LayoutFilesDialog(LayoutFilesTexts texts, QWidget* parent)
    : QDialog(parent), m_filesBox(new QComboBox(this)), m_layouts(new QTableWidget(this)),
      m_open(new QPushButton(texts.openCaption, this)), m_new(new QPushButton(texts.newCaption, this)),
      m_delete(new QPushButton(texts.deleteCaption, this)), m_revert(new QPushButton(tr("&Revert"), this)),
      m_add(new QPushButton(this)), m_remove(new QPushButton(this)), m_up(new QPushButton(this)),
      m_down(new QPushButton(this)), m_done(new QPushButton(tr("Done"), this)), m_texts(std::move(texts)) {
    const std::pair<QPushButton*, QStyle::StandardPixmap> icons[] = {{m_add, QStyle::SP_FileDialogNewFolder},
                                                                     {m_remove, QStyle::SP_TrashIcon},
                                                                     {m_up, QStyle::SP_ArrowUp},
                                                                     {m_down, QStyle::SP_ArrowDown}};
    for (const auto& [button, icon] : icons)
        button->setIcon(style()->standardIcon(icon));
    m_add->setToolTip(tr("Add a layout"));
    m_remove->setToolTip(tr("Remove the layout"));
    m_up->setToolTip(tr("Move the layout up"));
    m_down->setToolTip(tr("Move the layout down"));
    m_layouts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_layouts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_layouts->setSelectionMode(QAbstractItemView::SingleSelection);

    // activated reports only the user's choices. setCurrentIndex() in ShowFileInBox does not raise
    // it, so showing a selection does not trigger another save and select.
    connect(m_filesBox, QOverload<int>::of(&QComboBox::activated), this, &LayoutFilesDialog::OnFileChosen);
    connect(m_open, &QPushButton::clicked, this, &LayoutFilesDialog::OnOpen);
    connect(m_new, &QPushButton::clicked, this, &LayoutFilesDialog::OnNew);
    connect(m_delete, &QPushButton::clicked, this, &LayoutFilesDialog::OnDelete);
    connect(m_revert, &QPushButton::clicked, this, &LayoutFilesDialog::OnRevert);
    connect(m_add, &QPushButton::clicked, this, &LayoutFilesDialog::OnAddMember);
    connect(m_remove, &QPushButton::clicked, this, &LayoutFilesDialog::OnRemoveMember);
    connect(m_up, &QPushButton::clicked, this, &LayoutFilesDialog::OnMoveUp);
    connect(m_down, &QPushButton::clicked, this, &LayoutFilesDialog::OnMoveDown);
    connect(m_layouts, &QTableWidget::currentCellChanged, this, [this] { EnableButtons(); });
    connect(m_done, &QPushButton::clicked, this, &LayoutFilesDialog::accept);
}

// With an empty folder nothing is scanned, but the controls are still set. EnableControls stands
// outside RunReported so that they also match the state after a failed scan.
void LayoutFilesDialog::Start(const QString& folder) {
    if (!folder.isEmpty())
        RunReported([&] {
            Rescan(folder);
            Select(0);
        });
    EnableControls();
}

void LayoutFilesDialog::ListFileNames(const QStringList& names) {
    m_filesBox->clear();
    m_filesBox->addItems(names);
}

void LayoutFilesDialog::InsertFileName(int at, const QString& name) {
    m_filesBox->insertItem(at, name);
}

void LayoutFilesDialog::ShowFileInBox(int index) {
    m_filesBox->setCurrentIndex(index);
}

void LayoutFilesDialog::ClearMemberRows() {
    m_layouts->setRowCount(0);
}

void LayoutFilesDialog::EnableControls() {
    m_filesBox->setEnabled(m_filesBox->count() > 0);
    // A negative m_selection means that no file is selected.
    const bool selected = m_selection >= 0;
    m_layouts->setEnabled(selected);
    m_delete->setEnabled(selected);
    EnableFields(selected);
    // Has to follow the setEnabled call on the table, because the add button copies the table's
    // enabled state.
    EnableButtons();
}

// Add follows whether the member table is enabled; remove, up and down its
// current row; revert whether the working copy is modified.
void LayoutFilesDialog::EnableButtons() {
    const int row = m_layouts->currentRow(); // -1 for none
    m_add->setEnabled(m_layouts->isEnabled());
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row >= 1);
    // With 3 rows, row 0 can only move down, row 1 both ways and row 2 only up, as 2 + 1 is not
    // below 3.
    m_down->setEnabled(row >= 0 && row + 1 < m_layouts->rowCount());
    m_revert->setEnabled(WorkingModified());
}

// A member: its file name; a file of the list: its full path (for New the
// dialog asks before overwriting, and a name without an extension gets the
// list's). Empty when cancelled.
QString LayoutFilesDialog::AskFile(AskFor what) {
    const bool member = what == AskFor::Member;
    const QString extension = member ? kLayoutExtension : m_texts.extension;
    FileChoice choice;
    choice.parent = this;
    choice.title = member ? m_texts.addTitle : what == AskFor::NewList ? m_texts.newTitle : m_texts.openTitle;
    choice.folder = m_folder;
    choice.filters = QStringList{(member ? tr("Pack layout templates") : m_texts.filterName) +
                                         QStringLiteral(" (*.%1)").arg(extension),
                                 QCoreApplication::translate("LayoutListDialog", "All Files") + QStringLiteral(" (*)")};
    if (member) {
        const QString path = ChooseFile(choice);
        // Only the file name is kept; the folder the user picked it from is dropped.
        return path.isEmpty() ? QString() : GetFileName(path);
    }
    choice.defaultSuffix = extension;
    choice.save = what == AskFor::NewList;
    return ChooseFile(choice);
}

void LayoutFilesDialog::OnFileChosen(int index) {
    RunReported([&] {
        // Comes before Select, which replaces the working copy. If saving fails, the exception
        // skips the selection and the edits remain.
        SaveWorkingCopy();
        Select(index);
        EnableControls();
    });
}

void LayoutFilesDialog::OnOpen() {
    RunReported([&] {
        SaveWorkingCopy();
        QString folder = AskFile(AskFor::OpenList);
        // Leaves only the lambda. A cancelled dialog changes no selection, but the save above has
        // already happened.
        if (folder.isEmpty())
            return;
        QString name;
        // Splits in place: folder goes in as the full path and comes out as the folder part, with
        // the file name in name.
        SplitFileName(folder, name);
        folder = RemoveTrailingSeparator(folder);
        Rescan(folder);
        // Reached only when the scan went through, so a folder that cannot be read is not
        // remembered.
        RememberFolder(folder);
        // MatchFixedString ignores case, so a name typed in another case still finds its entry;
        // without a match the index is -1.
        Select(m_filesBox->findText(name, Qt::MatchFixedString));
        EnableControls();
    });
}

void LayoutFilesDialog::OnNew() {
    RunReported([&] {
        SaveWorkingCopy();
        QString folder = AskFile(AskFor::NewList);
        if (folder.isEmpty())
            return;
        QString name;
        SplitFileName(folder, name);
        // The chosen folder is listed first, so the new file joins the files already there.
        Rescan(RemoveTrailingSeparator(folder));
        AddFile(name);
        EnableControls();
    });
}

void LayoutFilesDialog::OnDelete() {
    RunReported([&] {
        const QString name = WorkingName();
        if (name.isEmpty())
            return;
        OperatorQuestion question;
        question.parent = this;
        question.text = m_texts.deleteQuestion.arg(name);
        if (!AskOperator(question))
            return;
        QFile file(CombinePath(m_folder, name));
        // A file that is not on disk is no error and just leaves the list. If removal fails, the
        // exception skips everything below, so entry and edits are kept.
        if (file.exists() && !file.remove())
            throw CMyException(E_FAIL, tr("%1 cannot be deleted: %2").arg(file.fileName(), file.errorString()));
        ForgetWorkingCopy();
        if (m_selection >= 0) {
            // Copied first, since the box entry still has to be removed after RemoveSelectedFile
            // has worked on the selection.
            const int removed = m_selection;
            RemoveSelectedFile();
            m_filesBox->removeItem(removed);
            // Selects the file that moved into the gap, or the new last one. Deleting index 2 of 3
            // leaves 2 entries and gives min(2, 1) = 1; deleting the only entry gives min(0, -1) =
            // -1, no selection.
            Select(std::min(removed, m_filesBox->count() - 1));
        }
        EnableControls();
    });
}

void LayoutFilesDialog::OnRevert() {
    RunReported([&] {
        if (m_selection >= 0)
            Select(m_selection);
        EnableButtons();
    });
}

void LayoutFilesDialog::OnAddMember() {
    RunReported([&] {
        const QString name = AskFile(AskFor::Member);
        if (name.isEmpty())
            return;
        AddMember(name);
        // Makes the new last row current, so the move and remove buttons act on it at once.
        m_layouts->setCurrentCell(m_layouts->rowCount() - 1, 0);
        EnableButtons();
    });
}

void LayoutFilesDialog::OnRemoveMember() {
    RunReported([&] {
        const int row = m_layouts->currentRow();
        if (row < 0)
            return;
        // Both removals use the same index, which keeps members and rows aligned.
        RemoveMember(row);
        m_layouts->removeRow(row);
        EnableButtons();
    });
}

void LayoutFilesDialog::SwapRows(int a, int b) {
    // The earlier value is restored at the end rather than false, so a caller that had already set
    // the flag finds it unchanged.
    const bool filling = m_filling;
    m_filling = true;
    for (int column = 0; column < m_layouts->columnCount(); ++column) {
        // takeItem hands the item over without deleting it. Both must be out of the table before
        // being set again, as setItem deletes an item it replaces.
        QTableWidgetItem* first = m_layouts->takeItem(a, column);
        QTableWidgetItem* second = m_layouts->takeItem(b, column);
        m_layouts->setItem(a, column, second);
        m_layouts->setItem(b, column, first);
    }
    m_filling = filling;
}

void LayoutFilesDialog::OnMoveUp() {
    RunReported([&] {
        const int row = m_layouts->currentRow();
        if (row < 1)
            return;
        // Inserts a copy above the neighbour, which pushes the original down to row + 1. Moving C
        // up in A, B, C (row 2) gives A, C, B, C, and removing index 3 leaves A, C, B.
        CopyMember(row, row - 1);
        RemoveMember(row + 1);
        SwapRows(row, row - 1);
        // The current row follows the moved member, so repeated clicks carry it further.
        m_layouts->setCurrentCell(row - 1, 0);
        EnableButtons();
    });
}

void LayoutFilesDialog::OnMoveDown() {
    RunReported([&] {
        const int row = m_layouts->currentRow();
        if (row < 0 || row + 1 >= m_layouts->rowCount())
            return;
        // The copy goes behind the neighbour, so the original keeps its index. Moving A down in A,
        // B, C (row 0) gives A, B, A, C, and removing index 0 leaves B, A, C. If the neighbour is
        // last, row + 2 equals the count and the copy is appended.
        CopyMember(row, row + 2);
        RemoveMember(row);
        SwapRows(row, row + 1);
        m_layouts->setCurrentCell(row + 1, 0);
        EnableButtons();
    });
}

void LayoutFilesDialog::accept() {
    // The dialog closes only if the save succeeded; otherwise it stays open with the edits still
    // in it.
    if (RunReported([&] { SaveWorkingCopy(); }))
        QDialog::accept();
}
