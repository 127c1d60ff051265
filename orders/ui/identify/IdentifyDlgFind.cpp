// The dialog's find side: the find pages, the candidate search into the
// found list, and the automatic suggestions.
#include "base/errors/ErrorReport.h"
#include "document/TheDocument.h"
#include "document/orders/OrderItemIdentifyIterator.h"
#include "orders/identify/FindFields.h"
#include "orders/identify/IdentifySuggestions.h"
#include "orders/ui/identify/IdentifyDlgEvents.h"
#include "orders/ui/identify/IdentifyFindWidgets.h"
#include "orders/ui/identify/IdentifyTableItems.h"
#include "orders/ui/identify/OrdersItemsIdentifyDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

// Builds the find pages, the found list below them and the Accept and Create buttons. The caller
// gets the group box and has to place it, as it is made without a parent.
QWidget* OrdersItemsIdentifyDlg::BuildFindPanel() {
    auto group = new QGroupBox(tr("Find"));
    auto layout = new QVBoxLayout(group);
    m_findPanel = new QWidget;
    m_findPages = new QStackedLayout(m_findPanel);
    // The order matters: FillFindFields uses the page number as the index into this stack.
    for (int page : {FindPageSubject, FindPageFamily, FindPageFolder})
        m_findPages->addWidget(MakeFindFields(page));
    layout->addWidget(m_findPanel);

    m_found = new FoundTableWidget(nullptr);
    // The list takes no focus by click or Tab, so the keyboard stays where the operator was
    // working.
    m_found->setFocusPolicy(Qt::NoFocus);
    m_found->installEventFilter(this);
    layout->addWidget(m_found, 1);
    connect(m_found, &QTableWidget::currentCellChanged, this, &OrdersItemsIdentifyDlg::foundSelected);
    connect(m_found, &QTableWidget::itemDoubleClicked, this, &OrdersItemsIdentifyDlg::accept);

    m_accept = new QPushButton(tr("Accept"));
    m_accept->setToolTip(tr("Identify selected entity with found (F6)"));
    m_create = new QPushButton(tr("Create"));
    m_create->setToolTip(tr("Create a new entity with supplied data"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // one of these.
    for (QPushButton* b : {m_accept, m_create})
        b->setAutoDefault(false);
    connect(m_accept, &QPushButton::clicked, this, &OrdersItemsIdentifyDlg::accept);
    connect(m_create, &QPushButton::clicked, this, &OrdersItemsIdentifyDlg::create);
    auto row = new QHBoxLayout;
    row->addWidget(m_accept);
    row->addStretch();
    row->addWidget(m_create);
    layout->addLayout(row);
    return group;
}

// Makes one page: a checkbox above a line edit for each label, side by side in a splitter. The
// fields are numbered on from the page's first number, and that number is also their index in
// FindTexts.
QWidget* OrdersItemsIdentifyDlg::MakeFindFields(int page) {
    const QString name = FindPageName(page);
    auto splitter = new QSplitter(Qt::Horizontal);
    int number = FirstFindField(page);
    for (const QString& label : FindFieldLabels(page)) {
        auto cell = new QWidget;
        auto cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        FindField field{name, new OrdersItemsIdentifyDlgFindCheckbox(label), new OrdersItemsIdentifyDlgFindLineEdit};
        // Checked before the signals are connected, so building the page neither starts a search
        // nor moves the focus.
        field.checkbox->setChecked(true);
        cellLayout->addWidget(field.checkbox);
        cellLayout->addWidget(field.edit);
        field.checkbox->installEventFilter(this);
        field.edit->installEventFilter(this);
        connect(field.checkbox, &QCheckBox::stateChanged, this, &OrdersItemsIdentifyDlg::findChanged);
        connect(field.checkbox, &QCheckBox::stateChanged, field.edit, [edit = field.edit] { edit->setFocus(); });
        // Connected ahead of findChanged, so typing into an unchecked field checks it before the
        // search reads the texts. The other way round the first search would miss the typed text.
        connect(field.edit, &QLineEdit::textEdited, field.checkbox,
                &OrdersItemsIdentifyDlgFindCheckbox::setCheckedTrue);
        connect(field.edit, &QLineEdit::textEdited, this, &OrdersItemsIdentifyDlg::findChanged);
        splitter->addWidget(cell);
        splitter->setCollapsible(splitter->count() - 1, false);
        m_findFields.insert(number++, field);
    }
    // An empty last pane gives the last field a splitter handle on its right, so it can be resized
    // like the others.
    auto spare = new QWidget;
    auto spareLayout = new QHBoxLayout(spare);
    spareLayout->addStretch();
    splitter->addWidget(spare);
    m_pageSplitters.insert(name, splitter);
    return splitter;
}

// Starts from the texts now in the fields, so whatever FillFindTexts leaves alone is kept. A
// negative page means there is nothing to fill in, and neither fields nor page change. Setting a
// text from code doesn't emit textEdited, so this starts no search by itself.
void OrdersItemsIdentifyDlg::FillFindFields(const COrderItemIdentifiyObject& supplied) {
    FindTexts texts;
    for (auto it = m_findFields.cbegin(); it != m_findFields.cend(); ++it)
        texts[static_cast<size_t>(it.key())] = it->edit->text();
    const int page = FillFindTexts(supplied, texts);
    if (page < 0)
        return;
    for (auto it = m_findFields.cbegin(); it != m_findFields.cend(); ++it)
        it->edit->setText(texts[static_cast<size_t>(it.key())]);
    // Kept in step with the visible page, since the candidate search reads the page from here.
    m_findPage = page;
    m_findPages->setCurrentIndex(page);
}

// An unchecked field counts as empty though its text stays in the edit. The pointer test covers a
// number that has no field.
QString OrdersItemsIdentifyDlg::FindText(int field) const {
    const FindField f = m_findFields.value(field);
    return f.checkbox && f.checkbox->isChecked() ? f.edit->text() : QString();
}

// The running search is dropped first, so its results don't go on arriving if the new one fails to
// start.
void OrdersItemsIdentifyDlg::findChanged() {
    m_candidates.reset();
    RunReported([this] { StartCandidateSearch(); });
}

void OrdersItemsIdentifyDlg::foundSelected(int) {
    // The Accept button depends on the found list's current row, so a change there calls for a
    // refresh.
    PostRefresh();
}

// Opens a search with the current find texts and puts the found list into merge mode; SearchStep
// then brings in the candidates. The list is closed again with FinishSearch when the candidates
// run out.
void OrdersItemsIdentifyDlg::StartCandidateSearch() {
    FindTexts texts;
    for (int field = 0; field < kFindFieldCount; ++field)
        texts[static_cast<size_t>(field)] = FindText(field);
    // Lets go of the old search before the new one is opened; the assignment alone would open the
    // new one while the old was still held.
    m_candidates.reset();
    m_candidates = m_document.FindIdentifyCandidates(*FindObject(m_findPage, texts));
    m_found->StartMerge();
    Post(identifyevents::SearchStep());
}

// Takes one candidate per posted event, so the window can handle input between candidates. A step
// still waiting after the search was dropped finds no iterator and does nothing; one left from
// before a restart just moves the new search on.
void OrdersItemsIdentifyDlg::SearchStep() {
    if (!m_candidates)
        return;
    if (!m_candidates->Next()) {
        m_candidates.reset();
        m_found->FinishSearch();
        return;
    }
    m_found->AddCandidate(*m_candidates);
    Post(identifyevents::SearchStep());
}

// Seeks a suggestion for one row per event, walking the table from top to bottom. A negative
// cursor means no walk is under way. Rows that are identified or already have a suggestion are
// passed without an event of their own.
void OrdersItemsIdentifyDlg::SuggestStep() {
    if (m_suggestCursor < 0)
        return;
    while (m_suggestCursor < m_items->rowCount()) {
        const IdentifyRow& row = RowAt(m_suggestCursor);
        if (!row.IsIdentified() && !row.suggested)
            break;
        ++m_suggestCursor;
    }
    if (m_suggestCursor >= m_items->rowCount())
        return;
    // The cursor moves on before the search: with the cursor at 3, row 3 is searched while the
    // cursor already stands at 4, so an error at row 3 doesn't bring it back.
    const int row = m_suggestCursor++;
    // The next step is posted first: a row whose search fails is passed.
    Post(identifyevents::SuggestStep());
    Suggest(row);
}

// Searches with the row's supplied data and stores the match as a suggestion, writing no decision.
// Without a match the row stays as it was. Errors pass to the caller.
void OrdersItemsIdentifyDlg::Suggest(int row) {
    IdentifiedTableWidgetItem* cell = Identified(row);
    const ObjectRef found = SuggestEntity(*cell->row.supplied, [this](const COrderItemIdentifiyObject& search) {
        return m_document.FindIdentifyCandidates(search);
    });
    if (found.kind == ObjectKindNone || found.key.isEmpty())
        return;
    // The text is fetched before the suggestion is set, so an error there leaves the row without a
    // half-made suggestion.
    cell->row.SetSuggestion(found, m_document.GetObjectText(found));
    cell->Show();
}
