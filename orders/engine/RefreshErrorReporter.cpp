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

bool RefreshErrorReporter::Report(const QString& message) {
    QString text;
    QString details;
    try {
        throw;
    } catch (const CQuenvarRefreshHttpException& failure) {
        details = failure.Message();
        if (!failure.Message().isEmpty() && !failure.Details().isEmpty())
            details += QStringLiteral("\n\n");
        details += failure.Details();
        text = FetchMessage();
    } catch (const OperatorExplainedError& failure) {
        // Such as a database server that cannot be reached: its own words,
        // not a message that would blame the web site or the query.
        text = failure.OperatorText();
        details = CurrentException().ToQString();
    } catch (...) {
        text = message;
        details = CurrentException().ToQString();
    }
    if (m_reported)
        return text == m_shown;
    m_reported = true;
    m_shown = text;
    ShowRefreshWarning(text, details);
    return true;
}
