#pragma once
// The face name of the program's dialog font, "MS Shell Dlg 2": the font
// that the Orders screen and the template designer give their own and their
// owner-drawn controls (the designer's rulers, for one). No font of that
// name is installed here: like the system that named it, the program maps
// the name onto the desktop's dialog font (the application font's family)
// through a font substitution, made on the first call, so that a QFont of
// this face draws in that font.
#include <QString>

// Call with the application object made.
QString GetDialogFontName();
