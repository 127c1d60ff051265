/*
 * Gives canvas tests a shown control with three filled rectangles, and helpers that send it mouse
 * events. SetUp resets the global settings, builds the page, sizes the window to fit it and then
 * reads the page's pixel origin, which At adds to page coordinates. Press, Move and Release go
 * through Send straight to the control; its callbacks land in the user's list, which tests read
 * with Count. Selected gives the selection as bare pointers to compare with the fixture's objects.
 */
#pragma once
// A canvas showing a 4 x 3 inch page at exactly 100 pixels per inch, with a
// user that records what it is told.
#include "designer/DesignerSettings.h"
#include "designer/ui/ImageCompositeCtrl.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/tests/RenderFixtures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QStyle>

#include <gtest/gtest.h>

namespace canvas {

class RecordingUser : public CImageCompositeCtrlUser {
public:
    void OnCanvasButtonDown() override { calls << "ButtonDown"; }
    void OnCanvasDoubleClick() override { calls << "DoubleClick"; }
    void OnInsertBegin() override { calls << "InsertBegin"; }
    void OnInsertTrack() override { calls << "InsertTrack"; }
    void OnInsertEnd() override { calls << "InsertEnd"; }
    void OnSelectionChanged() override { calls << "SelectionChanged"; }
    // Notes the handle number, as in "Adjust3", and leaves the frame as it came, so resizing is
    // not altered by the recorder.
    void AdjustItemFrame(pmvImage::TPmvFrame&, int handle) override { calls << QStringLiteral("Adjust%1").arg(handle); }
    void OnImageChanged() override { calls << "ImageChanged"; }
    void OnDragBegin() override { calls << "DragBegin"; }
    void OnDragEnd() override { calls << "DragEnd"; }
    // Matches whole entries: "Adjust" does not count "Adjust3".
    int Count(const QString& call) const { return calls.count(call); }
    QStringList calls;
};

class CanvasTest : public testing::Test {
protected:
    void SetUp() override {
        TheDesignerSettings() = DesignerSettings();
        page = fixtures::inchPage(4, 3);
        fill = pmvImage::Fill::make();
        fill->setColours(0x0000A000, 0x0000A000);
        other = pmvImage::Fill::make();
        other->setColours(0x00C00000, 0x00C00000);
        top = pmvImage::Fill::make();
        top->setColours(0x000000C0, 0x000000C0);
        // The frames give centre and size, so at 100 pixels per inch this fill covers x 50 to 150
        // and y 75 to 125 of the page.
        fixtures::addChild(*page, fill, fixtures::inches(1, 1, 1, 0.5));
        fixtures::addChild(*page, other, fixtures::inches(2, 1, 0.5, 0.5));
        fixtures::addChild(*page, top, fixtures::inches(3, 1, 1, 0.5));
        ctrl = std::make_unique<CImageCompositeCtrl>(&user);
        const int edge = ctrl->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, ctrl.get());
        // Ruler 12, frame edge on both sides, margin 8 on both sides, then the page. With an edge
        // of 2 the width is 12 + 4 + 16 + 400 = 432. Another size would change the scale that the
        // pixel numbers in the tests rest on.
        ctrl->resize(12 + 2 * edge + 16 + 400, 12 + 2 * edge + 16 + 300);
        ctrl->show();
        ctrl->SetImage(page);
        // Read only after the resize and SetImage, because the layout depends on both.
        L = ctrl->Layout().image.left;
        T = ctrl->Layout().image.top;
        // Drops what the setup itself caused, so a test counts from zero.
        user.calls.clear();
    }
    void TearDown() override { TheDesignerSettings() = DesignerSettings(); }

    // A point on the page, in pixels from its top-left corner.
    QPoint At(int x, int y) const { return QPoint(L + x, T + y); }
    void Send(QEvent::Type type, const QPoint& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Follows Qt's rules for mouse events: a move names no button but reports the left one as
        // held, which makes Move a drag, and a release no longer counts its button as held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, ctrl->mapToGlobal(p), button, held, modifiers);
        QApplication::sendEvent(ctrl.get(), &event);
    }
    void Press(const QPoint& p, Qt::KeyboardModifiers m = Qt::NoModifier) { Send(QEvent::MouseButtonPress, p, m); }
    void Move(const QPoint& p, Qt::KeyboardModifiers m = Qt::NoModifier) { Send(QEvent::MouseMove, p, m); }
    void Release(const QPoint& p, Qt::KeyboardModifiers m = Qt::NoModifier) { Send(QEvent::MouseButtonRelease, p, m); }
    void Click(const QPoint& p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        Press(p, m);
        Release(p, m);
    }
    std::vector<const pmvImage::IImage*> Selected() const {
        std::vector<const pmvImage::IImage*> out;
        for (const ParseItemPtr& item : ctrl->GetSelection())
            out.push_back(item->object().get());
        return out;
    }

    // Declared before ctrl, which keeps a pointer to it: members are destroyed in reverse order,
    // so the user outlives the control.
    RecordingUser user;
    std::shared_ptr<pmvImage::Composite> page;
    std::shared_ptr<pmvImage::Fill> fill, other, top;
    std::unique_ptr<CImageCompositeCtrl> ctrl;
    int L = 0, T = 0;
};

} // namespace canvas
