/*
 * Fits the generic layout-files dialog to multi-layout files by supplying its texts, its two extra
 * fields and the overrides that move data between widgets and the working copy. The base class
 * decides when to load, save and select; the methods here only fill or change what it asks for.
 * Row i of the member table stands for entry i of m_working's layouts, so each change to one needs
 * the same change to the other. The folder last opened is held in one mutex-guarded value shared
 * by all instances.
 */
#include "templates/ui/DesignMultiLayoutsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The mutex guards folder; both accessors below hold it for their whole body.
struct LastFolderState {
    QMutex mutex;
    QString folder;
};

LastFolderState& TheLastFolder() {
    // A function-local static is built on first use, and its initialisation is thread-safe, so
    // there is no dependence on start-up order.
    static LastFolderState state;
    return state;
}

// Built on each call rather than kept in a constant, so tr() uses the translator installed when
// the dialog is made.
LayoutFilesTexts MultiLayoutTexts() {
    LayoutFilesTexts texts;
    texts.extension = QStringLiteral("pmt");
    texts.filterName = CDesignMultiLayoutsDlg::tr("Multi pack layouts");
    // The file dialogs' titles and the delete question are those of the
    // compound layouts' dialog.
    texts.openTitle = CDesignMultiLayoutsDlg::tr("Open job");
    texts.newTitle = CDesignMultiLayoutsDlg::tr("New job");
    texts.addTitle = CDesignMultiLayoutsDlg::tr("Open job");
    // %1 stays in the text here; OnDelete in the base class fills in the file name.
    texts.deleteQuestion = CDesignMultiLayoutsDlg::tr("Really delete compound layout file %1?");
    texts.openCaption = CDesignMultiLayoutsDlg::tr("&Open...");
    texts.newCaption = CDesignMultiLayoutsDlg::tr("&New...");
    texts.deleteCaption = CDesignMultiLayoutsDlg::tr("De&lete");
    return texts;
}

} // namespace

QString CDesignMultiLayoutsDlg::LastFolder() {
    QMutexLocker lock(&TheLastFolder().mutex);
    // The returned copy is made before the lock is released, so the caller never reads the shared
    // string itself.
    return TheLastFolder().folder;
}

void CDesignMultiLayoutsDlg::RememberFolder(const QString& folder) {
    QMutexLocker lock(&TheLastFolder().mutex);
    TheLastFolder().folder = folder;
}

CDesignMultiLayoutsDlg::CDesignMultiLayoutsDlg(const QString& folder, QWidget* parent)
    : LayoutFilesDialogOf(MultiLayoutTexts(), parent), m_description(new QLineEdit(this)), m_key(new QLineEdit(this)) {
    setWindowTitle(tr("Multi Pack Layouts"));
    m_layouts->setColumnCount(1);
    m_layouts->setHorizontalHeaderLabels({tr("Layout file")});
    m_layouts->horizontalHeader()->setStretchLastSection(true);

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
    // Only the box's rejected signal is connected below. The base constructor already ties m_done
    // to accept(), and connecting accepted as well would run the save twice for one click.
    buttons->addButton(m_done, QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(members, 1);
    layout->addWidget(buttons);
    resize(520, 480);
    // The focus moves in the order the dialog has always had.
    QWidget* const order[] = {m_filesBox, m_description, m_key,    m_layouts, m_open, m_new,  m_delete,
                              m_revert,   m_add,         m_remove, m_up,      m_down, m_done, cancel};
    // Each call links one neighbouring pair, so i starts at 1: the 14 widgets give 13 links.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // textEdited fires for typing but not for setText() or clear(), so showing or clearing a file
    // does not write back into the working copy or mark it as changed.
    connect(m_description, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_working.SetDescription(text);
        EnableButtons();
    });
    connect(m_key, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_working.SetKey(text);
        EnableButtons();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Must come last and from this constructor: it ends in virtual calls such as EnableFields,
    // which reach this class's overrides only now and use the fields created above.
    Start(folder.isEmpty() ? LastFolder() : folder);
}

// A file that is not a multi-layout is listed without a name.
bool CDesignMultiLayoutsDlg::LoadListed(DesignMultiLayoutFile& file, const QString& path) {
    file.Load(DesignSource::FromFile(path));
    // The result does not depend on what Load found, which keeps unreadable candidates in the list
    // too.
    return true;
}

void CDesignMultiLayoutsDlg::MakeNew(DesignMultiLayoutFile& file, const QString& path) {
    file.New(path);
}

void CDesignMultiLayoutsDlg::ClearFields() {
    m_description->clear();
    m_key->clear();
}

// Appends to whatever rows are there, so the table has to be emptied beforehand.
void CDesignMultiLayoutsDlg::ShowWorkingCopy() {
    m_description->setText(m_working.GetDescription());
    m_key->setText(m_working.GetKey());
    for (const QString& member : m_working.GetLayouts())
        AppendMemberRow(member);
}

void CDesignMultiLayoutsDlg::AppendMemberRow(const QString& name) {
    // The row count before the insertion is the index of the new last row.
    const int row = m_layouts->rowCount();
    m_layouts->insertRow(row);
    auto* item = new QTableWidgetItem(name);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_layouts->setItem(row, 0, item);
}

void CDesignMultiLayoutsDlg::AddMember(const QString& layout) {
    // An index equal to the current count appends; the table row follows so that both stay in
    // step.
    m_working.SetLayout(m_working.GetLayouts().size(), layout);
    AppendMemberRow(layout);
}

void CDesignMultiLayoutsDlg::CopyMember(int from, int at) {
    // Held by value, so the name stays intact while SetLayout changes the list it came from. Only
    // the working copy changes here; the caller rearranges the table rows.
    const QString member = m_working.GetLayouts().at(from);
    m_working.SetLayout(at, member);
}

void CDesignMultiLayoutsDlg::EnableFields(bool enabled) {
    m_description->setEnabled(enabled);
    m_key->setEnabled(enabled);
}
