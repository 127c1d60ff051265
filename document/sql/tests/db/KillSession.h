#pragma once
// Kills a connection's session from another connection to the same server
// and waits until the connection has come back by itself on a new session.
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"

#include <QByteArray>

// False when the connection did not come back.
inline bool KillAndReconnect(sql::Server& killer, sql::Server& connection) {
    const int id = connection.Execute("SELECT CONNECTION_ID()")->GetScalar(true).ToInt();
    killer.Execute("KILL " + QByteArray::number(id));
    for (int attempt = 0; attempt < 5; ++attempt) {
        try {
            if (connection.Execute("SELECT CONNECTION_ID()")->GetScalar(true).ToInt() != id)
                return true;
        } catch (const sql::Error&) {
            // a command may fail while the server ends the session
        }
    }
    return false;
}
