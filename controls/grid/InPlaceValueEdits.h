#pragma once
// The date and amount editors of the grid: the cell's value shown in the
// user's numeric short date or currency format; on leaving, the typed text
// is read back (ParseDate, ParseCurrency) and written again in that format,
// so a text that forms no date or amount becomes an empty text.
#include "base/Locale.h"
#include "controls/grid/InPlaceEditBase.h"

#include <QDateTime>

class CInPlaceDate : public CInPlaceEditBase {
    Q_OBJECT

public:
    // date: the cell's date; a null date shows an empty text.
    CInPlaceDate(QAbstractScrollArea* grid, const QRect& cell, Qt::Alignment alignment, int row, int column,
                 const QDateTime& date);

protected:
    QString StartingText() const override;
    QString ResultText() const override;

private:
    QDateTime m_start;
};

class CInPlaceCurrency : public CInPlaceEditBase {
    Q_OBJECT

public:
    // amount: the cell's amount; one that is not valid shows an empty text.
    CInPlaceCurrency(QAbstractScrollArea* grid, const QRect& cell, Qt::Alignment alignment, int row, int column,
                     const CurrencyAmount& amount);

protected:
    QString StartingText() const override;
    QString ResultText() const override;

private:
    CurrencyAmount m_start;
};
