#pragma once
// What the designer's canvas tells its owner (the designer view). Every
// operation is called on the GUI thread from inside the canvas's own event
// handling.
#include "imaging/Geometry.h"

class CImageCompositeCtrlUser {
public:
    virtual ~CImageCompositeCtrlUser() = default;
    // The left button went down, before anything else happens.
    virtual void OnCanvasButtonDown() = 0;
    virtual void OnCanvasDoubleClick() = 0;
    // An insertion rectangle was started, changed, finished (the owner reads
    // it with CImageCompositeCtrl::GetInsertFrame).
    virtual void OnInsertBegin() = 0;
    virtual void OnInsertTrack() = 0;
    virtual void OnInsertEnd() = 0;
    virtual void OnSelectionChanged() = 0;
    // A proposed new frame of one item, which the owner may change in place;
    // handle 9 for a move, a nudge or a key resize, 1 to 8 for a resize by
    // that handle.
    virtual void AdjustItemFrame(pmvImage::TPmvFrame& frame, int handle) = 0;
    // The image reported a change, before the canvas lays itself out again.
    virtual void OnImageChanged() = 0;
    // A move or resize by mouse started, ended.
    virtual void OnDragBegin() = 0;
    virtual void OnDragEnd() = 0;
};
