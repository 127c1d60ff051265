#pragma once
// Puts the designer's object, new-template and properties dialogs into the
// designer's dialog runners: inserting or editing a text, curved text,
// barcode, 2D barcode, hole or fill opens its dialog, New asks through the
// new-template dialog, Properties is enabled and Set Effects opens the
// effects sheet. Called once at start-up.
void InstallDesignDialogs();
