#pragma once
// CDesignImageView: the designer screen's view. It shows the edited image
// of the shared design on the canvas, carries the editing commands (insert,
// undo and redo, the internal clipboard, Layout, the display switches) in
// its own command table, and keeps the undo ring: every change of the image
// outside a batch is one undo step, and a batch (a drag, a multi-step
// command, DesignMultipleBegin to DesignMultipleEnd) is one step. Failures
// of a command are reported by the table's guard and leave the view usable.
#include "base/CommandTable.h"
#include "designer/Arranging.h"
#include "designer/Clipboard.h"
#include "designer/DesignProxy.h"
#include "designer/EditBatch.h"
#include "designer/Insertion.h"
#include "designer/UndoRing.h"
#include "designer/objects/EffectsCommands.h"
#include "designer/ui/ImageCompositeCtrl.h"

#include <QWidget>

class CDesignImageView : public QWidget, public CDesignUser, private CImageCompositeCtrlUser {
    Q_OBJECT
public:
    explicit CDesignImageView(QWidget* parent = nullptr);
    ~CDesignImageView() override;

    CommandTable& Commands() { return m_commands; }
    CImageCompositeCtrl& Canvas() { return *m_canvas; }
    int Tool() const { return m_tool; }
    const CUndoRing& UndoRing() const { return m_undo; }
    const CDesignClipboard& Clipboard() const { return m_clipboard; }
    const designer::EffectsClipboard& EffectsClipboard() const { return m_effectsClipboard; }
    bool PageSelected() const { return m_pageSelected; }

    // The design's events: reload, empty on close, batches.
    void OnAdvise(EventSource* source) override;
    void OnUnadvise(EventSource* source) override;
    long OnEvent(EventSource* source, Event* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The canvas's callbacks.
    void OnCanvasButtonDown() override {}
    void OnCanvasDoubleClick() override;
    void OnInsertBegin() override {}
    void OnInsertTrack() override {}
    void OnInsertEnd() override;
    void OnSelectionChanged() override;
    void AdjustItemFrame(pmvImage::TPmvFrame&, int) override {}
    void OnImageChanged() override;
    void OnDragBegin() override { m_batch.Begin(); }
    void OnDragEnd() override { m_batch.End(); }

    void AddCommands();
    void AddEditCommands();
    void AddArrangeCommands();
    void AddDisplayCommands();
    // Set, copy and paste effects (EffectsViewCommands.cpp).
    void AddEffectsCommands();
    void SetEffects();
    void CopyEffects();
    void PasteEffects();
    void Reload();
    void ClearCanvas();
    void RecordChange();
    void ChooseTool(int tool);
    std::shared_ptr<pmvImage::Composite> EditedPage() const;
    bool IsTemplateEdited() const;
    // The selected children in selection order (the page left out).
    SelectedObjects SelectedChildren() const;
    ChildSelection SelectionIndices() const;
    void SelectIndices(const ChildSelection& indices);
    void UndoOrRedo(bool redo);
    void Copy();
    void Cut();
    void Paste();
    // Set Mask on the one selected object; imageMask takes a bitmap
    // graphic's mask image instead of its bitmap's mask (Shift held).
    void SetMask(bool imageMask);
    InsertionContext Context();

    std::unique_ptr<CImageCompositeCtrl> m_canvas;
    CommandTable m_commands;
    CUndoRing m_undo;
    CDesignClipboard m_clipboard;
    designer::EffectsClipboard m_effectsClipboard;
    CEditBatch m_batch;
    int m_tool = ToolSelection;
    bool m_pageSelected = false;
};
