#pragma once
// The error of a database server that cannot be reached: nothing answers at
// its address, or the connection to it was lost and could not be made
// again. The MySQL driver throws it for the client library's codes of such
// a server; the operator is told so and what to do, and the technical text,
// with the statement, goes to the log.
#include "base/errors/OperatorExplainedError.h"
#include "base/sql/MySql.h"

namespace sql {

class ServerUnreachable : public MySql::Error, public OperatorExplainedError {
public:
    using MySql::Error::Error;
    QString OperatorText() const override;
};

// Whether a client library error code means an unreachable server.
bool IsServerUnreachableCode(int code);

} // namespace sql
