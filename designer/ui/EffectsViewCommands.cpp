// The view's effects commands: Set Effects runs the effects sheet on the one
// selected object with the effects shown live, Copy Effects fills the
// effects clipboard from it, Paste Effects gives every selected object the
// clipboard's set as one undo step.
#include "base/errors/ErrorReport.h"
#include "designer/DesignDialogs.h"
#include "designer/ui/DesignCommands.h"
#include "designer/ui/DesignImageView.h"

namespace {
using State = CommandTable::State;
} // namespace

// The handlers below test the same conditions again, so a command that runs without a suitable
// selection does nothing.
void CDesignImageView::AddEffectsCommands() {
    const auto oneSelected = [this](State& state) {
        state.enabled = IsTemplateEdited() && m_canvas->GetSelection().size() == 1 && !m_pageSelected;
    };
    m_commands.Add(
            ID_SET_EFFECTS, [this] { SetEffects(); },
            [this, oneSelected](State& state) {
                oneSelected(state);
                // The effects sheet is supplied through DesignDialogs; while no runner is set
                // there, the command stays disabled.
                state.enabled = state.enabled && DesignDialogs::Instance().EffectsDialog();
            });
    m_commands.Add(
            ID_COPY_EFFECTS, [this] { CopyEffects(); }, oneSelected);
    m_commands.Add(
            ID_PASTE_EFFECTS, [this] { PasteEffects(); },
            [this](State& state) {
                state.enabled = IsTemplateEdited() && !m_canvas->GetSelection().empty() && !m_pageSelected;
            });
}

// Runs the sheet on a working set held by the edit. On each change the sheet calls back, the
// working effects go onto the live object and the canvas repaints. Commit then writes the result
// to the page, and Restore undoes the preview.
void CDesignImageView::SetEffects() {
    const auto page = EditedPage();
    const ParseItems selection = m_canvas->GetSelection();
    const EffectsDialogRunner& run = DesignDialogs::Instance().EffectsDialog();
    if (!IsTemplateEdited() || selection.size() != 1 || m_pageSelected || !run)
        return;
    const ParseItemPtr item = selection.front();
    const auto object = item->object();
    if (!designer::EffectsOf(object.get()))
        return;
    designer::EffectsEdit edit(object, item->frame());
    bool ok = false;
    // Only the runner's own return can set ok, so an error reported on the way leaves it false and
    // is handled like Cancel.
    RunReported([&] {
        ok = run(this, edit.Working(), [&] {
            edit.Apply();
            m_canvas->update();
        });
    });
    if (ok) {
        RunReported([&] { m_canvas->SelectImageObject(edit.Commit(*page)); });
    } else {
        // The object gets back what it had; the template is not touched.
        RunReported([&] { edit.Restore(); });
        m_canvas->update();
    }
    m_canvas->setFocus();
}

void CDesignImageView::CopyEffects() {
    const ParseItems& selection = m_canvas->GetSelection();
    if (!IsTemplateEdited() || selection.size() != 1 || m_pageSelected)
        return;
    m_effectsClipboard.Copy(*selection.front()->object(), selection.front()->frame());
}

void CDesignImageView::PasteEffects() {
    const auto page = EditedPage();
    if (!IsTemplateEdited() || m_pageSelected)
        return;
    // Objects and frames are collected before the edit starts, so the paste does not walk the
    // canvas's selection while the page changes.
    std::vector<designer::EffectsTarget> targets;
    for (const ParseItemPtr& item : m_canvas->GetSelection())
        targets.push_back({item->object(), item->frame()});
    if (targets.empty())
        return;
    // The selection is remembered as child indices and set again from them once the batch has
    // ended.
    const ChildSelection indices = SelectionIndices();
    EditBatchScope batch(m_batch);
    designer::PasteEffects(*page, targets, m_effectsClipboard);
    batch.End();
    SelectIndices(indices);
    m_canvas->update();
}
