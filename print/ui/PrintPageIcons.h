#pragma once
// The 18 x 13 icons of the pages grid: a package, a composite and a group
// page, drawn in code (the mask colour of the old bitmap, RGB 204, 255, 204,
// is transparent here).
#include <QIcon>

// Product type 1 package, 2 composite, 3 group; a null icon for others.
QIcon PrintPageIcon(int productType);
