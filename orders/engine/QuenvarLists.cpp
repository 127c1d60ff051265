// CQuenvar: the lists of the Orders screen's tools bar.
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarListStatements.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"

QuenvarIdList CQuenvar::ReadIdList(const char* statement) {
    QuenvarIdList list;
    auto rows = m_connection->Execute(statement);
    sql::Value id, text;
    while (rows->Next()) {
        rows->Get(0, &id);
        rows->Get(1, &text);
        list.append({text.ToQString(), id.ToInt()});
    }
    return list;
}

QuenvarIdList CQuenvar::GetAccounts() {
    return ReadIdList(quenvarlists::kAccounts);
}

QuenvarIdList CQuenvar::GetSeasons() {
    return ReadIdList(quenvarlists::kSeasons);
}

QuenvarIdList CQuenvar::GetWorkspaces() {
    return ReadIdList(quenvarlists::kWorkspaces);
}

QuenvarIdList CQuenvar::GetPrinters() {
    return ReadIdList(quenvarlists::kPrinters);
}

QuenvarIdList CQuenvar::GetPrinterFamilies() {
    return ReadIdList(quenvarlists::kPrinterFamilies);
}

QuenvarIdList CQuenvar::GetOffers() {
    return ReadIdList(quenvarlists::kOffers);
}

QStringList CQuenvar::GetDeliveryOptionCodes() {
    QStringList codes;
    auto rows = m_connection->Execute(quenvarlists::kDeliveryOptionCodes);
    sql::Value code;
    while (rows->Next()) {
        rows->Get(0, &code);
        codes << code.ToQString();
    }
    return codes;
}
