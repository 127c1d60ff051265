#pragma once
// Pictures that dialogs show as they are drawn for a grey dialog face: the
// greys 128, 192 and 223 of a dialog picture stand for the shadow, face and
// light of the 3-D look, and become the palette's colours of those parts,
// so the picture blends with the dialog whatever colour scheme runs.
#include <QPalette>
#include <QPixmap>
#include <QString>

// The picture at path (a file or a Qt resource) with RGB(128, 128, 128) as
// the palette's Dark, RGB(192, 192, 192) as its Button and
// RGB(223, 223, 223) as its Midlight colour (alpha kept); a null pixmap
// when the picture cannot be read.
QPixmap LoadDialogBitmap(const QString& path, const QPalette& palette);
QPixmap LoadDialogBitmap(const QString& path);

// Dialogs load their pictures through LoadDialogBitmap themselves, so the
// start-up has no window procedure of the static controls to replace; kept
// for the start-up code that installs it.
inline void StaticBitmapWndProc() {}
