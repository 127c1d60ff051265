#pragma once
// Whether a modal box can be shown to someone: false without a QApplication
// and on the "offscreen" and "minimal" platforms (tests, runs without a
// display), where a box would wait for nobody.
bool CanShowModalBoxes();
