#include "templates/ui/DesignMultiLayoutsDialog.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/FileUtils.h"
#include "base/errors/OperatorQuestion.h"
#include "base/PathUtils.h"
#include "templates/DesignSource.h"
#include "templates/ui/DialogHooks.h"
#include "templates/ui/LayoutListDialogParts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace {

const QString kMultiLayoutExtension = QStringLiteral("pmt");
const QString kLayoutExtension = QStringLiteral("plt");

struct LastFolderState {
    QMutex mutex;
    QString folder;
};

LastFolderState& TheLastFolder() {
    static LastFolderState state;
    return state;
}

void SetLastFolder(const QString& folder) {
    QMutexLocker lock(&TheLastFolder().mutex);
    TheLastFolder().folder = folder;
}

} // namespace

QString CDesignMultiLayoutsDlg::LastFolder() {
    QMutexLocker lock(&TheLastFolder().mutex);
    return TheLastFolder().folder;
}

CDesignMultiLayoutsDlg::CDesignMultiLayoutsDlg(const QString& folder, QWidget* parent)
    : QDialog(parent), m_filesBox(new QComboBox(this)), m_description(new QLineEdit(this)), m_key(new QLineEdit(this)),
      m_layouts(new QTableWidget(this)), m_open(new QPushButton(tr("&Open..."), this)),
      m_new(new QPushButton(tr("&New..."), this)), m_delete(new QPushButton(tr("De&lete"), this)),
      m_revert(new QPushButton(tr("&Revert"), this)), m_add(new QPushButton(this)), m_remove(new QPushButton(this)),
      m_up(new QPushButton(this)), m_down(new QPushButton(this)), m_done(new QPushButton(tr("Done"), this)) {
    setWindowTitle(tr("Multi Pack Layouts"));
    m_add->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_add->setToolTip(tr("Add a layout"));
    m_remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_remove->setToolTip(tr("Remove the layout"));
    m_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_up->setToolTip(tr("Move the layout up"));
    m_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_down->setToolTip(tr("Move the layout down"));

    m_layouts->setColumnCount(1);
    m_layouts->setHorizontalHeaderLabels({tr("Layout file")});
    m_layouts->horizontalHeader()->setStretchLastSection(true);
    m_layouts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_layouts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_layouts->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* fileButtons = new QHBoxLayout;
    for (QPushButton* button : {m_open, m_new, m_delete, m_revert})
        fileButtons->addWidget(button);
    auto* form = new QFormLayout;
    form->addRow(tr("&File:"), m_filesBox);
    form->addRow(QString(), fileButtons);
    form->addRow(tr("&Description:"), m_description);
    form->addRow(tr("&Key:"), m_key);
    auto* memberButtons = new QVBoxLayout;
    for (QPushButton* button : {m_add, m_remove, m_up, m_down})
        memberButtons->addWidget(button);
    memberButtons->addStretch();
    auto* members = new QHBoxLayout;
    members->addWidget(m_layouts, 1);
    members->addLayout(memberButtons);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_done, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(members, 1);
    layout->addWidget(buttons);
    resize(520, 480);

    connect(m_filesBox, QOverload<int>::of(&QComboBox::activated), this, &CDesignMultiLayoutsDlg::OnFileChosen);
    connect(m_open, &QPushButton::clicked, this, &CDesignMultiLayoutsDlg::OnOpen);
    connect(m_new, &QPushButton::clicked, this, &CDesignMultiLayoutsDlg::OnNew);
    connect(m_delete, &QPushButton::clicked, this, &CDesignMultiLayoutsDlg::OnDelete);
    connect(m_revert, &QPushButton::clicked, this, &CDesignMultiLayoutsDlg::OnRevert);
    connect(m_add, &QPushButton::clicked, this, &CDesignMultiLayoutsDlg::OnAddMember);
    connect(m_remove, &QPushButton::clicked, this, &CDesignMultiLayoutsDlg::OnRemoveMember);
    connect(m_up, &QPushButton::clicked, this, &CDesignMultiLayoutsDlg::OnMoveUp);
    connect(m_down, &QPushButton::clicked, this, &CDesignMultiLayoutsDlg::OnMoveDown);
    connect(m_description, &QLineEdit::textEdited, this, &CDesignMultiLayoutsDlg::OnDescriptionEdited);
    connect(m_key, &QLineEdit::textEdited, this, &CDesignMultiLayoutsDlg::OnKeyEdited);
    connect(m_layouts, &QTableWidget::currentCellChanged, this, [this] { UpdateButtons(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CDesignMultiLayoutsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_folder = folder.isEmpty() ? LastFolder() : folder;
    if (!m_folder.isEmpty()) {
        Guarded([&] {
            Rescan(m_folder);
            SelectFile(0);
        });
    }
    UpdateControls();
}

template <class Handler>
void CDesignMultiLayoutsDlg::Guarded(Handler handler) {
    try {
        handler();
    } catch (...) {
        ShowCurrentException();
    }
}

void CDesignMultiLayoutsDlg::Rescan(QString folder) {
    m_folder.clear();
    m_files.clear();
    m_filesBox->clear();
    m_working.Clear();
    FileFinder finder(CombinePath(folder, QStringLiteral("*.") + kMultiLayoutExtension));
    for (QString name = finder.First(); !name.isEmpty(); name = finder.Next()) {
        DesignMultiLayoutFile file;
        try {
            // A file that is not a multi-layout is listed without a name.
            file.Load(DesignSource::FromFile(CombinePath(folder, name)));
        } catch (...) {
            continue; // a file that cannot be read is left out
        }
        m_files.append(file);
    }
    std::stable_sort(m_files.begin(), m_files.end(),
                     [](const DesignMultiLayoutFile& a, const DesignMultiLayoutFile& b) {
                         return a.GetName().compare(b.GetName()) < 0;
                     });
    for (const DesignMultiLayoutFile& file : m_files)
        m_filesBox->addItem(file.GetName());
    m_folder = folder;
}

void CDesignMultiLayoutsDlg::SelectFile(int index) {
    m_layouts->setRowCount(0);
    m_description->clear();
    m_key->clear();
    if (index >= 0 && index < m_files.size()) {
        m_working = m_files[index];
        m_description->setText(m_working.GetDescription());
        m_key->setText(m_working.GetKey());
        for (const QString& member : m_working.GetLayouts())
            AppendMemberRow(member);
        m_selection = index;
        m_filesBox->setCurrentIndex(index);
    } else {
        m_selection = -1;
        m_filesBox->setCurrentIndex(-1);
        m_working.Clear();
    }
}

void CDesignMultiLayoutsDlg::AppendMemberRow(const QString& name) {
    const int row = m_layouts->rowCount();
    m_layouts->insertRow(row);
    auto* item = new QTableWidgetItem(name);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_layouts->setItem(row, 0, item);
}

void CDesignMultiLayoutsDlg::UpdateControls() {
    m_filesBox->setEnabled(m_filesBox->count() > 0);
    const bool selected = m_filesBox->currentIndex() >= 0;
    for (QWidget* control : std::initializer_list<QWidget*>{m_layouts, m_description, m_key, m_delete})
        control->setEnabled(selected);
    UpdateButtons();
}

void CDesignMultiLayoutsDlg::UpdateButtons() {
    EnableLayoutListButtons(*m_layouts, {m_add, m_remove, m_up, m_down, m_revert}, m_working.IsModified());
}

QString CDesignMultiLayoutsDlg::AskLayoutFile() {
    return ChooseLayoutFile(this, m_folder, LayoutFileChoice::Member, tr("Add pack layout"),
                            tr("Pack layout templates"), kLayoutExtension);
}

QString CDesignMultiLayoutsDlg::AskMultiLayoutFile(bool save) {
    return ChooseLayoutFile(this, m_folder, save ? LayoutFileChoice::NewList : LayoutFileChoice::OpenList,
                            save ? tr("New multi pack layout") : tr("Open multi pack layout"), tr("Multi pack layouts"),
                            kMultiLayoutExtension);
}

void CDesignMultiLayoutsDlg::AddFile(const QString& name) {
    DesignMultiLayoutFile file;
    file.New(CombinePath(m_folder, name));
    int at = -1;
    for (int i = 0; i < m_files.size(); ++i) {
        if (m_files[i].GetName() == file.GetName()) {
            at = i;
            m_files[i] = file;
            break;
        }
    }
    if (at < 0) {
        at = static_cast<int>(std::lower_bound(m_files.begin(), m_files.end(), file,
                                               [](const DesignMultiLayoutFile& a, const DesignMultiLayoutFile& b) {
                                                   return a.GetName().compare(b.GetName()) < 0;
                                               }) -
                              m_files.begin());
        m_files.insert(at, file);
        m_filesBox->insertItem(at, file.GetName());
    }
    SelectFile(at);
}

void CDesignMultiLayoutsDlg::StoreWorkingCopy() {
    if (m_selection < 0)
        return;
    // A file made with New and never written is written as it is, so that
    // it is there the next time; an existing file only when edited.
    const bool unwritten = !m_working.GetName().isEmpty() && !QFile::exists(CombinePath(m_folder, m_working.GetName()));
    if (!m_working.IsModified() && !unwritten)
        return;
    m_working.Save();
    m_files[m_selection] = m_working;
}

void CDesignMultiLayoutsDlg::OnFileChosen(int index) {
    Guarded([&] {
        StoreWorkingCopy();
        SelectFile(index);
        UpdateControls();
    });
}

void CDesignMultiLayoutsDlg::OnOpen() {
    Guarded([&] {
        StoreWorkingCopy();
        QString folder = AskMultiLayoutFile(false);
        if (folder.isEmpty())
            return;
        QString name;
        SplitFileName(folder, name);
        folder = RemoveTrailingSeparator(folder);
        Rescan(folder);
        SetLastFolder(folder);
        SelectFile(m_filesBox->findText(name, Qt::MatchFixedString));
        UpdateControls();
    });
}

void CDesignMultiLayoutsDlg::OnNew() {
    Guarded([&] {
        StoreWorkingCopy();
        QString folder = AskMultiLayoutFile(true);
        if (folder.isEmpty())
            return;
        QString name;
        SplitFileName(folder, name);
        folder = RemoveTrailingSeparator(folder);
        Rescan(folder);
        // The dialog opens here again next time: a file just made is found.
        SetLastFolder(folder);
        AddFile(name);
        UpdateControls();
    });
}

void CDesignMultiLayoutsDlg::OnDelete() {
    Guarded([&] {
        if (m_working.GetName().isEmpty())
            return;
        const QString path = CombinePath(m_folder, m_working.GetName());
        OperatorQuestion question;
        question.parent = this;
        question.text = tr("Really delete multi pack layout file %1?").arg(m_working.GetName());
        if (!AskOperator(question))
            return;
        QFile file(path);
        if (file.exists() && !file.remove())
            throw CMyException(E_FAIL, tr("%1 cannot be deleted: %2").arg(path, file.errorString()));
        m_working.Clear();
        if (m_selection >= 0) {
            m_files.removeAt(m_selection);
            m_filesBox->removeItem(m_selection);
            SelectFile(std::min(m_selection, m_files.size() - 1));
        }
        UpdateControls();
    });
}

void CDesignMultiLayoutsDlg::OnRevert() {
    Guarded([&] {
        if (m_selection >= 0)
            SelectFile(m_selection);
        UpdateButtons();
    });
}

void CDesignMultiLayoutsDlg::OnAddMember() {
    Guarded([&] {
        const QString name = AskLayoutFile();
        if (name.isEmpty())
            return;
        m_working.SetLayout(m_working.GetLayouts().size(), name);
        AppendMemberRow(name);
        m_layouts->setCurrentCell(m_layouts->rowCount() - 1, 0);
        UpdateButtons();
    });
}

void CDesignMultiLayoutsDlg::OnRemoveMember() {
    Guarded([&] {
        const int row = m_layouts->currentRow();
        if (row < 0)
            return;
        m_working.RemoveLayout(row);
        m_layouts->removeRow(row);
        UpdateButtons();
    });
}

void CDesignMultiLayoutsDlg::SwapRows(int a, int b) {
    QTableWidgetItem* first = m_layouts->takeItem(a, 0);
    QTableWidgetItem* second = m_layouts->takeItem(b, 0);
    m_layouts->setItem(a, 0, second);
    m_layouts->setItem(b, 0, first);
}

void CDesignMultiLayoutsDlg::OnMoveUp() {
    Guarded([&] {
        const int row = m_layouts->currentRow();
        if (row < 1)
            return;
        const QString member = m_working.GetLayouts().at(row);
        m_working.SetLayout(row - 1, member);
        m_working.RemoveLayout(row + 1);
        SwapRows(row, row - 1);
        m_layouts->setCurrentCell(row - 1, 0);
        UpdateButtons();
    });
}

void CDesignMultiLayoutsDlg::OnMoveDown() {
    Guarded([&] {
        const int row = m_layouts->currentRow();
        if (row < 0 || row + 1 >= m_layouts->rowCount())
            return;
        const QString member = m_working.GetLayouts().at(row);
        m_working.SetLayout(row + 2, member);
        m_working.RemoveLayout(row);
        SwapRows(row, row + 1);
        m_layouts->setCurrentCell(row + 1, 0);
        UpdateButtons();
    });
}

void CDesignMultiLayoutsDlg::OnDescriptionEdited(const QString& text) {
    m_working.SetDescription(text);
    UpdateButtons();
}

void CDesignMultiLayoutsDlg::OnKeyEdited(const QString& text) {
    m_working.SetKey(text);
    UpdateButtons();
}

void CDesignMultiLayoutsDlg::accept() {
    try {
        StoreWorkingCopy();
    } catch (...) {
        ShowCurrentException(); // a failed save keeps the dialog open
        return;
    }
    QDialog::accept();
}
