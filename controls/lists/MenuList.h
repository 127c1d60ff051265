#pragma once
// CMenuList: a compact picker. A one-line box shows the chosen item's text;
// a click opens a menu of all items with a check mark at the current one.
// Each item pairs a value with a text, so a dialog exchanges a plain integer
// (a unit, a sort key) while the operator sees words. Dialogs place it by
// the name "kvbMenuListCtl" (RegisterMenuListClass) and exchange its value
// with DDX_MenuList.
//
// Values are the same only with the same type and contents
// (IsSameVariantValue): a VT_INT 3 and a VT_I4 3 differ. The selection is a
// copy of an item, kept until it is replaced or cleared. After the operator
// picks an entry, even the checked one, notify carries NM_CHANGED.
#include "controls/ControlNotify.h"
#include "platform/Variant.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QMenu;

// Registers "kvbMenuListCtl" in the named-widget factory (once).
bool RegisterMenuListClass();
inline const QString kMenuListCtlClassName = QStringLiteral("kvbMenuListCtl");

class CMenuList : public QWidget {
    Q_OBJECT

public:
    struct ITEM {
        Variant value;
        QString text;
    };

    explicit CMenuList(QWidget* parent = nullptr);

    void SetDlgCtrlID(int id) { m_id = id; }
    int GetDlgCtrlID() const { return m_id; }

    // Appends an item; with select it becomes the selection. Nothing is
    // repainted or notified.
    void AddItem(const Variant& value, const QString& text, bool select = false);
    void ResetContent();
    // Selects the first item with the same value; with no such item an empty
    // value clears the selection and any other leaves it. No notification.
    void SelectValue(const Variant& value);
    // The selected value; empty when nothing is selected.
    Variant GetCurSelValue() const;
    // The selected item's text; empty when nothing is selected.
    QString GetCurSelText() const;
    int GetCount() const { return static_cast<int>(m_items.size()); }

    // Wide enough for the longest item's text and one line high, so a layout
    // never squeezes the box out of sight.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The selected value as an int as dialogs exchange it (0 when nothing is
    // selected or the value has no integer form); setValue selects the
    // VT_INT value and answers its argument.
    int value() const;
    int setValue(int value);

signals:
    void notify(const NMHDR& record);

protected:
    // The menu the click opens: one checkable entry per item, in order, the
    // entries with the selected value checked. The caller owns it.
    QMenu* BuildMenu();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::vector<ITEM> m_items;
    std::optional<ITEM> m_selection;
    int m_id = 0;
};
