#pragma once
// The fields the operator can sort the order list by: for each sort type
// its label and its fields ("by" placeholder and label) in the order the
// sort dialog lists them. One program-wide table, built once.
#include "orders/engine/QuenvarSettings.h"

#include <QString>
#include <QVector>

struct QuenvarSortField {
    QString by; // the placeholder a sort key stores, such as "{key}"
    QString label;
};

struct QuenvarSortTypeInfo {
    int type = QuenvarSortNone; // QuenvarSortType
    QString label;
    QVector<QuenvarSortField> fields;
    bool offered = true; // listed in the sort dialog's type pickers
};

// Every type in the order the dialog lists them: none, job, order, folder,
// package, then the customer, which has fields but is not offered.
const QVector<QuenvarSortTypeInfo>& QuenvarSortTypes();
// The entry of a type; none for a type the table lacks.
const QuenvarSortTypeInfo* FindQuenvarSortType(int type);
// The position of the placeholder among the type's fields; -1 when absent.
int FindQuenvarSortField(int type, const QString& by);
