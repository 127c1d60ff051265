#pragma once
// A printer's own colour profiles as colord (the system's colour daemon,
// over D-Bus) knows them: the files of the profiles of its device
// "cups-<printer>". Empty when colord does not run or knows no such device.
#include <QString>
#include <QStringList>

QStringList PrinterProfilesFromColord(const QString& printerName);
