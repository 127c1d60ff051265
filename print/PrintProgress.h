#pragma once
// The progress of a print run as the back-ends and the driver show it (the
// printing progress dialog implements it; a run without one uses the base,
// which shows nothing).
#include <QString>

class PrintablePage;

class PrintProgress {
public:
    virtual ~PrintProgress() = default;
    virtual void Show() {}
    // The caption of the page being prepared.
    virtual void SetPageText(const QString& /*text*/) {}
    // The output file being written (the name after its folder is shown).
    virtual void SetFileText(const QString& /*path*/) {}
    // Draws the page's preview at a size relative to the preview area.
    virtual void ShowPreview(PrintablePage& /*page*/, double /*relativeWidth*/, double /*relativeHeight*/) {}
    virtual void Repaint() {}
    // 0 to 100.
    virtual void SetProgress(int /*percent*/) {}
};
