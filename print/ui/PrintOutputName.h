#pragma once
// The name of the current output as the print and progress dialogs show it:
// the kind of file, the plug-in's name (its ProgID when it has none) or the
// printer's name.
#include <QString>

class CPrint;

QString PrintOutputName(const CPrint& settings);
