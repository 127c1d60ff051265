#pragma once
// Puts the designer's object, mask, effects, new-template and template
// dialogs into the designer's dialog runners: inserting or editing a text,
// curved text, barcode, 2D barcode, hole, labeled hole or fill opens its
// dialog, a new bitmap graphic and Set Mask open the mask dialogs, Set
// Effects opens the effects sheet, New asks through the new-template dialog,
// and Properties, Cut marks and Compound layouts are enabled. Called once at
// start-up.
void InstallDesignDialogs();
