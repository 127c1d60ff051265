#pragma once
// Installs the job database's dialogs as the defaults behind their runners:
// the connect dialog (sql::OpenDatabase), the job selection dialog and the
// find image and find subject dialogs. Once at start-up.
void RegisterDatabaseDialogs();
