#pragma once
// The designer's graphic file dialog: bitmaps and SVG drawings. It starts in
// the "Design Graphics" folder of the paths settings, and the chosen file's
// folder becomes that folder for the next time.
#include <QString>

class QWidget;

// The chosen file, or an empty text on Cancel.
QString ChooseGraphicFile(QWidget* parent);
