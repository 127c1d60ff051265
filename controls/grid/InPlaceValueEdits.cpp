#include "controls/grid/InPlaceValueEdits.h"

CInPlaceDate::CInPlaceDate(QAbstractScrollArea* grid, const QRect& cell, Qt::Alignment alignment, int row, int column,
                           const QDateTime& date)
    : CInPlaceEditBase(grid, cell, alignment, row, column), m_start(date) {}

QString CInPlaceDate::StartingText() const {
    return FormatNumericDate(m_start);
}

QString CInPlaceDate::ResultText() const {
    return FormatNumericDate(ParseDate(text()));
}

CInPlaceCurrency::CInPlaceCurrency(QAbstractScrollArea* grid, const QRect& cell, Qt::Alignment alignment, int row,
                                   int column, const CurrencyAmount& amount)
    : CInPlaceEditBase(grid, cell, alignment, row, column), m_start(amount) {}

QString CInPlaceCurrency::StartingText() const {
    return FormatCurrency(m_start);
}

QString CInPlaceCurrency::ResultText() const {
    return FormatCurrency(ParseCurrency(text()));
}
