#include "orders/engine/RefreshErrorReporter.h"

#include "base/errors/CurrentException.h"
#include "base/errors/OperatorExplainedError.h"
#include "base/net/HttpErrors.h"
#include "orders/portal/RefreshWarning.h"

#include <QCoreApplication>

#include <exception>

QString RefreshErrorReporter::FetchMessage() {
    return QCoreApplication::translate("CQuenvar",
                                       "A problem has occurred while trying to fetch new online orders. This may "
                                       "indicate a temporary problem communicating with the web site.\n\nThis error "
                                       "will disappear automatically once the online orders have been successfully "
                                       "refreshed.");
}

void RefreshErrorReporter::Report(const QString& message) {
    if (m_reported)
        return;
    m_reported = true;
    try {
        throw;
    } catch (const CQuenvarRefreshHttpException& failure) {
        QString details = failure.Message();
        if (!failure.Message().isEmpty() && !failure.Details().isEmpty())
            details += QStringLiteral("\n\n");
        details += failure.Details();
        ShowRefreshWarning(FetchMessage(), details);
    } catch (const OperatorExplainedError& failure) {
        // Such as a database server that cannot be reached: its own words,
        // not a message that would blame the web site or the query.
        ShowRefreshWarning(failure.OperatorText(), CurrentException().ToQString());
    } catch (...) {
        ShowRefreshWarning(message, CurrentException().ToQString());
    }
}
