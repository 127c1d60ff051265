#pragma once
// The identification dialog: every order item of one job that carries
// identify data or a contact, what it is identified with, the entity the
// job's data suggest, and the find fields with their found list. Each
// decision is written through the job document at once; a row changes only
// after its write succeeded, and a failed write is reported while the other
// rows go on. Long work (the suggestion pass, the candidate search) runs one
// step per posted event, so the operator can type in between.
#include "document/ObjectRef.h"
#include "document/orders/OrderItemIdentifyIterator.h"
#include "orders/identify/IdentifyFilter.h"

#include <QDialog>
#include <QMap>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class CTheDocument;
class COrderItemIdentifiyObject;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedLayout;
class QTableWidget;
class QToolButton;
struct IdentifyFilter;
struct IdentifyRow;

class OrdersItemsIdentifyDlgFindCheckbox;
class OrdersItemsIdentifyDlgFindLineEdit;

class OrdersItemsIdentifyDlg : public QDialog {
    Q_OBJECT
public:
    class OrderTableWidgetItem;
    class ContactTableWidgetItem;
    class ObjectTableWidgetItem;
    class IdentifiedTableWidgetItem;
    class FoundTableWidget;
    class FoundTableWidgetItem;
    struct FindField {
        QString page;
        OrdersItemsIdentifyDlgFindCheckbox* checkbox = nullptr;
        OrdersItemsIdentifyDlgFindLineEdit* edit = nullptr;
    };
    enum Column { ColumnOrder = 0, ColumnContact = 1, ColumnSupplied = 2, ColumnIdentified = 3 };

    // document: every read and write goes there; parent: the Orders frame
    // the dialog is modal over.
    OrdersItemsIdentifyDlg(CTheDocument& document, QWidget* parent);
    ~OrdersItemsIdentifyDlg() override;

    // Disables the parent window for the dialog's run, also when it ends by
    // an error.
    int RunModal();
    int exec() override;

    // For tests and the handler: the table and the state of a row.
    QTableWidget* ItemsTable() const { return m_items; }
    QTableWidget* FoundTable() const;
    const IdentifyRow& RowAt(int row) const;
    QLineEdit* FindEdit(int field) const;
    QPushButton* Button(const QString& text) const;
    void LoadItems();

public slots:
    void searchItems(const QString& text);
    void searchItemsClear();
    void refilterItem(int row);
    void refilterItems();
    void subjectItemsOnly();
    void familyItemsOnly();
    void folderItemsOnly();
    void gotoNextItem();
    void gotoPreviousItem();
    void gotoNextUnidentifiedItem();
    void gotoPreviousUnidentifiedItem();
    void nextFound();
    void previousFound();
    void itemSelected(int row, int column, int previousRow, int previousColumn);
    void foundSelected(int row);
    void findChanged();
    void confirmAll();
    void confirm();
    void defer();
    void voided();
    void unidentify();
    void accept() override;
    void create();
    void identify();
    void resetState();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* BuildItemsPanel();
    // The items panel's signals and the keys its controls pass on.
    void ConnectItemsPanel();
    QWidget* BuildFindPanel();
    QWidget* MakeFindFields(int page);
    void RestoreSettings();
    void SaveSettings();
    void PostRefresh();
    void Post(int type);

    IdentifiedTableWidgetItem* Identified(int row) const;
    IdentifyFilter CurrentFilter() const;
    // Shows or hides one row by a filter read once for the whole pass.
    void RefilterRow(int row, const IdentifyFilter& filter);
    void KindOnly(QCheckBox* checked);
    // Selects the next shown row that way (an unidentified one only when
    // asked); beeps and answers false at the end.
    bool GoTo(WalkDirection direction, bool unidentifiedOnly);
    void SelectRow(int row);
    void StepFound(bool forward);
    QList<int> SelectedRows() const;
    int CurrentItemRow() const;
    void UpdateButtons();
    void CommonEnding();

    void FillFindFields(const COrderItemIdentifiyObject& supplied);
    QString FindText(int field) const;
    void StartCandidateSearch();
    void SearchStep();
    void SuggestStep();
    void Suggest(int row);

    // Writes the decision, then (only when the write succeeded) lets update
    // change the row; false after a reported failure.
    bool Write(int row, int status, const ObjectRef& target, const std::function<void(IdentifyRow&)>& update);
    void ShowRow(int row);
    ObjectRef FoundObject() const;

    CTheDocument& m_document;
    QSplitter* m_mainSplitter = nullptr;
    QCheckBox* m_subjectsOnly = nullptr;
    QCheckBox* m_familiesOnly = nullptr;
    QCheckBox* m_foldersOnly = nullptr;
    std::array<QCheckBox*, 4> m_states{}; // Unidentified, Deferred, Voided, Identified
    QLineEdit* m_search = nullptr;
    QToolButton* m_clear = nullptr;
    QTableWidget* m_items = nullptr;
    QLabel* m_contactLabel = nullptr;
    QLabel* m_orderLabel = nullptr;
    QStackedLayout* m_findPages = nullptr;
    QWidget* m_findPanel = nullptr;
    QMap<QString, QSplitter*> m_pageSplitters;
    QMap<int, FindField> m_findFields;
    FoundTableWidget* m_found = nullptr;
    QPushButton *m_next = nullptr, *m_previous = nullptr, *m_confirmAll = nullptr, *m_confirm = nullptr,
                *m_defer = nullptr, *m_void = nullptr, *m_unidentify = nullptr, *m_accept = nullptr,
                *m_create = nullptr, *m_done = nullptr;

    int m_suggestCursor = 0;
    bool m_searching = false;
    int m_findPage = 0;
    std::unique_ptr<COrderItemIdentifyIterator> m_candidates;
};
