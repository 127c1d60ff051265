#pragma once
// The rows a job keeps in the shared auxiliary database (the job database's
// name with "_aux" appended), on the back-end's own connection.
namespace sql {
class Server;
}

// Deletes the job's image sizes and the bitmaps of its images, backgrounds,
// masks and graphics there. It runs
// inside the caller's transaction: both databases live on one server, so the
// job and its shared rows go together. Nothing happens on a connection that
// is not to MariaDB or works on no database.
void DeleteSharedAuxiliaryRows(sql::Server& connection, int jobId);
