#pragma once
// The database the program works on, as the main window's status bar shows it.
#include <QString>

// "Database: quenvar on localhost" while the job database is open,
// "No database" while it is not.
QString DatabaseStatusText();
