#pragma once
// RefreshErrorReporter: shows the first failure of one refresh in the
// refresh warning window; later ones of the same refresh are dropped.
#include <QString>

class RefreshErrorReporter {
public:
    // Call inside a catch block. A failed portal request shows the fixed
    // message of a failed fetch, with the request's message and details as
    // the details; an error that explains itself to the operator (an
    // unreachable database server) shows its own text; any other exception
    // shows message. Both with the exception's text as the details.
    // Whether the window says what this failure would: it is the first, or
    // an earlier one had the same message (the same server away).
    bool Report(const QString& message);
    bool HasReported() const { return m_reported; }

    // The message of a failed portal request.
    static QString FetchMessage();

private:
    bool m_reported = false;
    QString m_shown; // the message of the failure shown
};
