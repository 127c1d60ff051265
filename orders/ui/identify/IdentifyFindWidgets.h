#pragma once
// The widgets of one find field: its check box and its line edit.
#include <QCheckBox>
#include <QLineEdit>

class OrdersItemsIdentifyDlgFindCheckbox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
public slots:
    void setCheckedTrue() { setChecked(true); }
    void setCheckedFalse() { setChecked(false); }
};

class OrdersItemsIdentifyDlgFindLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};
