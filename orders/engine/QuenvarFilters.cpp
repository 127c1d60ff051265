// CQuenvar: the Orders screen's filters and the WHERE text they give.
#include "orders/engine/Quenvar.h"

#include "document/orders/OrderTablesReads.h"

namespace {

// A key column's text starts with the search text, which is bound. "%"
// and "_" of the text keep their meaning; "!" escapes, so that "\" stands
// for itself whatever the server's SQL mode.
const char kSearchEscape = '!';

// The part is added without parentheses, and AND binds tighter than OR, so a part that contains OR
// must bring its own.
void Append(QByteArray& where, const QByteArray& part) {
    if (!where.isEmpty())
        where += " AND ";
    where += part;
}

} // namespace

// Only stores the view; the caller refreshes afterwards. The search is dropped because BuildWhere
// would otherwise ignore the new view. The unprinted mark is cleared for every view, so
// ShowUnprinted has to set it after this call.
void CQuenvar::SetView(QByteArray withoutJobs, QByteArray withJobs, bool withClosedRetouching) {
    m_search.reset();
    m_viewCondition = std::move(withoutJobs);
    m_jobViewCondition = std::move(withJobs);
    m_withClosedRetouching = withClosedRetouching;
    m_unprintedView = false;
}

// An id of 0 means no restriction. The view and the printer, offer, delivery and notes filters
// stay as they were.
bool CQuenvar::SetAllJobs() {
    m_search.reset();
    m_jobId = m_seasonId = m_workspaceId = m_accountId = 0;
    return Refresh();
}

bool CQuenvar::SetJobFilter(unsigned jobId) {
    m_search.reset();
    m_jobId = jobId;
    m_seasonId = m_workspaceId = m_accountId = 0;
    return Refresh();
}

// The job id has to be cleared, since BuildWhere looks at these three ids only when no job is set.
bool CQuenvar::SetJobGroupFilter(unsigned seasonId, unsigned workspaceId, unsigned accountId) {
    m_search.reset();
    m_jobId = 0;
    m_seasonId = seasonId;
    m_workspaceId = workspaceId;
    m_accountId = accountId;
    return Refresh();
}

// The search stays in force until a view, job or job group is chosen. Filters set meanwhile are
// stored, but add nothing to the WHERE text before then. An empty text is still a search, with "%"
// alone as its pattern.
bool CQuenvar::SetSearch(const QString& text) {
    m_search = text;
    return Refresh();
}

bool CQuenvar::SetDeliveryOptionFilter(const QString& code) {
    m_deliveryOptionCode = code;
    return Refresh();
}

bool CQuenvar::SetOfferFilter(unsigned offerId) {
    m_offerId = offerId;
    return Refresh();
}

bool CQuenvar::SetPrinterFilter(unsigned printerId, unsigned printerFamilyId) {
    m_printerId = printerId;
    m_printerFamilyId = printerFamilyId;
    return Refresh();
}

// The lowest byte of the word sets all, the next one withNotes. 0x0100 keeps the orders with
// notes, 0 those without, and 0x0001 every order. BuildWhere takes no part in this filter.
bool CQuenvar::SetNotesFilter(unsigned word) {
    constexpr unsigned kByte = 0xFF;
    m_notesFilter.all = (word & kByte) != 0;
    m_notesFilter.withNotes = ((word >> 8) & kByte) != 0;
    return Refresh();
}

// Passing false for closed retouching also matters to DropPrintedItem, which then no longer counts
// retouching components once the order's retouching is done.
bool CQuenvar::ShowUnprinted() {
    SetView(ordertables::OrderListUnprinted("= 1"), ordertables::OrderListUnprinted("!= -1"), false);
    m_unprintedView = true;
    return Refresh();
}

bool CQuenvar::ShowToday() {
    SetView(ordertables::OrderListDatedWithin(1), ordertables::OrderListDatedWithin(1), true);
    return Refresh();
}

bool CQuenvar::ShowYesterday() {
    const QByteArray yesterday = ordertables::OrderListDatedYesterday();
    SetView(yesterday, yesterday, true);
    return Refresh();
}

bool CQuenvar::ShowPreviousDays(unsigned days) {
    SetView(ordertables::OrderListDatedWithin(days), ordertables::OrderListDatedWithin(days), true);
    return Refresh();
}

QuenvarWhere CQuenvar::BuildWhere() const {
    QuenvarWhere where;
    if (m_search) {
        QString prefix = *m_search;
        // Doubling the escape character makes it stand for itself: "a!b" is bound as "a!!b" and
        // finds texts that start with "a!b".
        prefix.replace(QLatin1Char(kSearchEscape), QString(2, QLatin1Char(kSearchEscape)));
        for (const QByteArray& column : ordertables::OrderListSearchColumns()) {
            // Each column brings its own "?", so the prefix is added to the parameters once per
            // column.
            if (!where.text.isEmpty())
                where.text += " || ";
            where.text += column + " LIKE CONCAT(?,'%') ESCAPE '" + kSearchEscape + "'";
            where.parameters << prefix;
        }
        return where;
    }
    QByteArray& w = where.text;
    if (m_jobId != 0) {
        w = ordertables::OrderListOfJob(m_jobId);
    } else {
        if (m_seasonId != 0)
            Append(w, "Jobs.SeasonID = " + QByteArray::number(m_seasonId));
        if (m_workspaceId != 0)
            Append(w, "Jobs.WorkspaceID = " + QByteArray::number(m_workspaceId));
        if (m_accountId != 0)
            Append(w, "Jobs.AccountID = " + QByteArray::number(m_accountId));
    }
    // Any one of the four ids is enough to switch to the condition meant for chosen jobs.
    const bool jobs = m_jobId != 0 || m_seasonId != 0 || m_workspaceId != 0 || m_accountId != 0;
    const QByteArray& view = jobs ? m_jobViewCondition : m_viewCondition;
    if (!view.isEmpty())
        Append(w, view);
    // A printer is the narrower choice, so the family counts only when no printer is set.
    if (m_printerId != 0)
        Append(w, "Printers.PrinterID = " + QByteArray::number(m_printerId));
    else if (m_printerFamilyId != 0)
        Append(w, "PrinterFamilies.PrinterFamilyID = " + QByteArray::number(m_printerFamilyId));
    if (m_offerId != 0)
        Append(w, "Offers.OfferID = " + QByteArray::number(m_offerId));
    // A lone line feed is the code for orders without a delivery option, while an empty code sets
    // no condition. Parameters are bound in the order of the "?", so a new part with a "?" must
    // add its value at the same point as its text.
    if (m_deliveryOptionCode == QLatin1String("\n")) {
        Append(w, ordertables::OrderListWithoutDeliveryOption());
    } else if (!m_deliveryOptionCode.isEmpty()) {
        Append(w, ordertables::OrderListOfDeliveryOption());
        where.parameters << m_deliveryOptionCode;
    }
    return where;
}
