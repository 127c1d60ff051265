/*
 * Shows the edited page on a canvas and turns commands and canvas gestures into changes of that
 * page. Events from the design proxy reload or clear the canvas, while the canvas calls back when
 * the selection or the image changes; those callbacks mark the design modified, tell its listeners
 * and feed the undo ring. An edit of several steps is wrapped in a batch, so that it becomes one
 * undo step. Command handlers act on the canvas's current selection, and m_pageSelected, refreshed
 * in OnSelectionChanged, keeps object commands away from the page item. Errors from loading,
 * inserting and editing are reported here and do not reach the caller.
 */
#include "designer/ui/DesignImageView.h"

#include "designer/Arranging.h"
#include "base/errors/ErrorReport.h"
#include "designer/CanvasEvents.h"
#include "designer/DesignerSettings.h"
#include "designer/ui/DesignCommands.h"
#include "designer/ui/GraphicFileDialog.h"
#include "templates/DesignHeader.h"
#include "templates/DesignTemplate.h"

#include <QGuiApplication>
#include <QShortcut>

using pmvImage::Composite;

namespace {

using State = CommandTable::State;

struct ToolCommand {
    int id;
    int tool;
};
// Maps each insertion command to its tool; AddCommands makes one checkable command per row.
constexpr ToolCommand kToolCommands[] = {
        {ID_INSERT_GRAPHIC, ToolGraphic},          {ID_INSERT_TEXT, ToolText},
        {ID_INSERT_CURVED_TEXT, ToolCurvedText},   {ID_INSERT_BARCODE, ToolBarcode},
        {ID_INSERT_BARCODE_2D, ToolBarcode2D},     {ID_INSERT_HOLE, ToolHole},
        {ID_INSERT_LABELED_HOLE, ToolLabeledHole}, {ID_INSERT_FILL, ToolFill},
        {ID_INSERT_PAGE_AREA, ToolPageArea},
};

} // namespace

// The canvas has both a Qt parent and a unique_ptr. The member is destroyed before QWidget deletes
// its children, so the canvas is deleted once. The batch gets RecordChange as the action that
// stores its undo step.
CDesignImageView::CDesignImageView(QWidget* parent)
    : QWidget(parent),
      m_canvas(std::make_unique<CImageCompositeCtrl>(static_cast<CImageCompositeCtrlUser*>(this), this)),
      m_batch([this] { RecordChange(); }) {
    setFocusProxy(m_canvas.get());
    AddCommands();
    // Delete works wherever the focus is inside the view, with or without a
    // menu key for it.
    auto* remove = new QShortcut(QKeySequence::Delete, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // Goes through the command table, so the key and the menu share one handler.
    connect(remove, &QShortcut::activated, this, [this] { m_commands.Execute(ID_DESIGN_DELETE); });
}

CDesignImageView::~CDesignImageView() {
    // Done while the members are still alive, since leaving the proxy leads to OnUnadvise, which
    // uses the canvas.
    SetProxy(nullptr);
}

// Null when the canvas has no image or the image is not a composite. Commands test this before
// they touch the page.
std::shared_ptr<Composite> CDesignImageView::EditedPage() const {
    return std::dynamic_pointer_cast<Composite>(m_canvas->Image());
}

// Stricter than EditedPage: the design must also allow its objects to be edited. Copy, cut, paste
// and delete depend on it.
bool CDesignImageView::IsTemplateEdited() const {
    return GetDesign() && GetDesign()->CanEditObjects() && EditedPage();
}

void CDesignImageView::resizeEvent(QResizeEvent*) {
    m_canvas->setGeometry(rect());
}

void CDesignImageView::OnAdvise(EventSource*) {
    Reload();
}

void CDesignImageView::OnUnadvise(EventSource*) {
    ClearCanvas();
}

long CDesignImageView::OnEvent(EventSource*, Event* event) {
    // After any of these events the page on the canvas may be a different one or differ in size,
    // so everything is loaded anew.
    if (EventIs<DesignFileNewEvent>(event) || EventIs<DesignFileOpenEvent>(event) ||
        EventIs<DesignSizeChanged>(event) || EventIs<DesignEditVersionChanged>(event) ||
        EventIs<DesignEditLayerChange>(event) || EventIs<DesignLayerOnChange>(event))
        Reload();
    else if (EventIs<DesignFileCloseEvent>(event))
        ClearCanvas();
    else if (EventIs<DesignMultipleBegin>(event))
        m_batch.Begin();
    else if (EventIs<DesignMultipleEnd>(event))
        m_batch.End();
    return 0;
}

void CDesignImageView::ClearCanvas() {
    m_canvas->SetImage(nullptr);
    m_pageSelected = false;
}

// Runs whenever the design, its version or its layer changes. Without a design it puts a null
// image on the canvas and an empty undo ring in place.
void CDesignImageView::Reload() {
    RunReported([this] {
        const DesignImage page = GetDesign() ? GetEditedImage(true) : nullptr;
        m_canvas->SetImage(page);
        if (CDesignInstance* design = GetDesign())
            m_canvas->SetCutMarks(design->GetCutMarks());
        m_canvas->setGeometry(rect());
        if (CDesignInstance* design = GetDesign()) {
            // Listeners hear of the new image before they hear of its selection, which
            // OnSelectionChanged reports just below.
            ImageCtlSet shown(page);
            design->FireEvent(shown);
        }
        OnSelectionChanged();
        // Undo starts afresh from the loaded page, because steps recorded for another page must
        // not be applied to this one.
        if (page)
            m_undo.Reset(*page);
        else
            m_undo = CUndoRing();
    });
}

// Must run after each change of selection, as the command states read m_pageSelected and do not
// search the selection themselves.
void CDesignImageView::OnSelectionChanged() {
    m_pageSelected = false;
    for (const ParseItemPtr& item : m_canvas->GetSelection())
        if (IsPageItem(*item, m_canvas->Image().get())) {
            m_pageSelected = true;
            break;
        }
    if (CDesignInstance* design = GetDesign()) {
        ImageCtlSelectionChange changed(m_canvas->GetSelection());
        design->FireEvent(changed);
    }
    // Inside a batch the selection is not stored; RecordChange stores it together with the
    // finished step.
    if (!m_batch.IsOpen())
        m_undo.StoreSelection(SelectionIndices());
}

void CDesignImageView::OnImageChanged() {
    if (CDesignInstance* design = GetDesign())
        design->SetModified();
    // Records at once when the batch says so. During an open batch the step is left for its end,
    // so several changes give one undo step.
    if (m_batch.NoteChange())
        RecordChange();
}

void CDesignImageView::RecordChange() {
    if (const auto page = EditedPage()) {
        // The page is recorded first, so that the selection is stored with the new step and not
        // with the one before it.
        m_undo.Record(*page);
        m_undo.StoreSelection(SelectionIndices());
    }
}

// Keeps positions rather than pointers, so a selection can be matched to the canvas's items again
// after undo or redo. The page item gets kPageSelected in place of a child index.
ChildSelection CDesignImageView::SelectionIndices() const {
    ChildSelection indices;
    for (const ParseItemPtr& item : m_canvas->GetSelection())
        indices.push_back(IsPageItem(*item, m_canvas->Image().get()) ? kPageSelected : item->childIndex());
    return indices;
}

// The reverse of SelectionIndices, in the same order. An index that matches no item is passed
// over, so the result can be shorter than the list.
void CDesignImageView::SelectIndices(const ChildSelection& indices) {
    ParseItems items;
    for (int index : indices)
        for (const ParseItemPtr& item : m_canvas->Items()) {
            const bool page = IsPageItem(*item, m_canvas->Image().get());
            // The page is matched only by kPageSelected, so its own childIndex can never be taken
            // for that of a child.
            if ((index == kPageSelected && page) || (!page && item->childIndex() == index)) {
                items.push_back(item);
                break;
            }
        }
    m_canvas->SetSelection(&items);
}

// Leaves out the page item, so the list can be shorter than the canvas's selection. Callers that
// need exactly one object compare both sizes.
SelectedObjects CDesignImageView::SelectedChildren() const {
    SelectedObjects objects;
    for (const ParseItemPtr& item : m_canvas->GetSelection())
        if (!IsPageItem(*item, m_canvas->Image().get()))
            objects.push_back(item->object());
    return objects;
}

InsertionContext CDesignImageView::Context() {
    InsertionContext context;
    context.parent = this;
    context.packLayout = GetDesign() && GetDesign()->GetKind() == DesignKindPackLayout;
    return context;
}

// NextTool decides from the present tool and the chosen one which tool applies. Falling back to
// ToolSelection hides the insertion rectangle; any other tool puts the canvas in insert mode.
void CDesignImageView::ChooseTool(int tool) {
    m_tool = NextTool(m_tool, tool);
    if (m_tool == ToolSelection) {
        m_canvas->SetToolMode(CImageCompositeCtrl::ToolSelect);
        m_canvas->ShowInsertRect(false);
    } else {
        m_canvas->SetToolMode(CImageCompositeCtrl::ToolInsert);
        // Reset before it is shown, so the rectangle of an earlier insertion does not reappear.
        m_canvas->ResetInsertRect();
        m_canvas->ShowInsertRect(true);
    }
}

void CDesignImageView::OnInsertEnd() {
    // Read before ChooseTool switches the canvas out of insert mode.
    const pmvImage::TPmvFrame frame = m_canvas->GetInsertFrame();
    const auto page = EditedPage();
    if (!page || frame.width == 0 || frame.height == 0 || !IsInsertionTool(m_tool))
        return; // the tool stays chosen
    // Copied because ChooseTool overwrites m_tool. The tool goes back to selection even if the
    // insertion below is cancelled or fails.
    const int tool = m_tool;
    ChooseTool(ToolSelection);
    RunReported([&] {
        std::shared_ptr<pmvImage::IImage> graphic;
        if (tool == ToolGraphic) {
            const QString path = ChooseGraphicFile(this);
            // Leaves just the lambda, so the canvas still gets the focus back.
            if (path.isEmpty())
                return;
            graphic = GraphicFromFile(path);
        }
        if (const auto object = InsertNewObject(*page, tool, frame, Context(), graphic))
            m_canvas->SelectImageObject(object);
    });
    m_canvas->setFocus();
}

void CDesignImageView::OnCanvasDoubleClick() {
    const auto page = EditedPage();
    const SelectedObjects selected = SelectedChildren();
    // Both sizes are needed: the page item plus one object gives one child but a selection of two,
    // and is refused.
    if (!page || selected.size() != 1 || m_canvas->GetSelection().size() != 1)
        return;
    RunReported([&] {
        // Selects the object that EditObject returns, which need not be the one that was selected
        // before.
        if (const auto edited = EditObject(*page, selected.front(), Context()))
            m_canvas->SelectImageObject(edited);
    });
    m_canvas->setFocus();
}

void CDesignImageView::SetMask(bool imageMask) {
    const auto page = EditedPage();
    const SelectedObjects selected = SelectedChildren();
    if (!page || selected.size() != 1 || m_canvas->GetSelection().size() != 1)
        return;
    RunReported([&] {
        if (const auto edited = EditObjectMask(*page, selected.front(), imageMask, Context()))
            m_canvas->SelectImageObject(edited);
    });
    m_canvas->setFocus();
}

void CDesignImageView::AddCommands() {
    for (const ToolCommand& command : kToolCommands) {
        // A plain copy for the lambdas, which outlive the loop.
        const int tool = command.tool;
        m_commands.Add(
                command.id, [this, tool] { ChooseTool(tool); },
                [this, tool](State& state) {
                    CDesignInstance* design = GetDesign();
                    state.enabled = design && EditedPage();
                    if (tool == ToolHole)
                        state.enabled = state.enabled && design->AllowsImageHoles();
                    if (tool == ToolBarcode || tool == ToolBarcode2D)
                        state.enabled = state.enabled && !design->ExcludesBarcodes();
                    state.checked = state.enabled && m_tool == tool;
                });
    }
    m_commands.Add(
            ID_OBJECT_ATTRIBUTES, [this] { OnCanvasDoubleClick(); },
            [this](State& state) {
                const ParseItems& selection = m_canvas->GetSelection();
                state.enabled = GetDesign() && selection.size() == 1 && selection.front()->object() &&
                                CanEditObjectAttributes(*selection.front()->object(), GetDesign()->GetKind());
            });
    m_commands.Add(
            ID_SET_MASK,
            [this] {
                // A command carries no modifiers, so the Shift key is read at the moment it runs;
                // holding it asks for an image mask.
                const bool imageMask = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
                SetMask(imageMask);
            },
            [this](State& state) {
                const ParseItems& selection = m_canvas->GetSelection();
                state.enabled = selection.size() == 1 && selection.front()->object() &&
                                CanSetMask(*selection.front()->object());
            });
    // The cut-marks, compound-layout and multi-layout dialogs come through
    // their runners; without one the command is disabled.
    m_commands.Add(
            ID_CUT_MARKS,
            [this] {
                auto* design = dynamic_cast<CDesignTemplate*>(GetDesign());
                const auto& run = DesignDialogs::Instance().TemplateDialog(TemplateDialogKind::CutMarks);
                // The marks are handed to the canvas again only when the dialog reports success,
                // so a cancelled one leaves the display alone.
                if (design && run && run(this, *design))
                    m_canvas->SetCutMarks(design->GetCutMarks());
                m_canvas->setFocus();
            },
            [this](State& state) {
                state.enabled = dynamic_cast<CDesignTemplate*>(GetDesign()) && GetDesign()->HasCutMarks() &&
                                DesignDialogs::Instance().TemplateDialog(TemplateDialogKind::CutMarks);
            });
    m_commands.Add(
            ID_EDIT_COMPOUND_LAYOUTS,
            [this] {
                auto* design = dynamic_cast<CDesignTemplate*>(GetDesign());
                const auto& run = DesignDialogs::Instance().TemplateDialog(TemplateDialogKind::CompoundLayout);
                if (design && run)
                    run(this, *design);
                m_canvas->setFocus();
            },
            [this](State& state) {
                state.enabled =
                        GetDesign() && DesignDialogs::Instance().TemplateDialog(TemplateDialogKind::CompoundLayout);
            });
    AddEffectsCommands();
    AddEditCommands();
    AddArrangeCommands();
    AddDisplayCommands();
}

void CDesignImageView::AddEditCommands() {
    // Shared by Copy and Cut, which need at least one selected object and no selected page.
    const auto someSelected = [this](State& state) {
        state.enabled = IsTemplateEdited() && !m_canvas->GetSelection().empty() && !m_pageSelected;
    };
    m_commands.Add(
            ID_DESIGN_UNDO, [this] { UndoOrRedo(false); },
            [this](State& state) { state.enabled = EditedPage() && m_undo.CanUndo(); });
    m_commands.Add(
            ID_DESIGN_REDO, [this] { UndoOrRedo(true); },
            [this](State& state) { state.enabled = EditedPage() && m_undo.CanRedo(); });
    m_commands.Add(
            ID_DESIGN_COPY, [this] { Copy(); }, someSelected);
    m_commands.Add(
            ID_DESIGN_CUT, [this] { Cut(); }, someSelected);
    m_commands.Add(
            ID_DESIGN_PASTE, [this] { Paste(); },
            [this](State& state) { state.enabled = IsTemplateEdited() && !m_clipboard.IsEmpty(); });
    m_commands.Add(
            ID_DESIGN_DELETE,
            [this] {
                // Tested here too and not just in the state, because the Delete shortcut also
                // leads to this handler.
                if (!IsTemplateEdited())
                    return;
                m_canvas->DeleteSelection();
                // Brings m_pageSelected up to date and tells the listeners that the deleted
                // objects are no longer selected.
                OnSelectionChanged();
            },
            [this](State& state) { state.enabled = IsTemplateEdited() && m_canvas->CanDeleteSelection(); });
}

void CDesignImageView::UndoOrRedo(bool redo) {
    const auto page = EditedPage();
    if (!page)
        return;
    // Held open while the page is restored, so that the changes this causes are not recorded as
    // new steps.
    m_batch.SetOpen(true);
    ChildSelection selection;
    try {
        selection = redo ? m_undo.Redo(*page) : m_undo.Undo(*page);
    } catch (...) {
        // Must be closed on failure too; otherwise later edits would go on counting as part of
        // this batch and gain no undo steps of their own.
        m_batch.SetOpen(false);
        throw;
    }
    m_batch.SetOpen(false);
    // Comes after the batch is closed and the page restored, since the indices refer to the
    // restored children.
    SelectIndices(selection);
}

void CDesignImageView::Copy() {
    const auto page = EditedPage();
    if (!IsTemplateEdited())
        return;
    // Each object is kept with its frame, because position and size belong to its place in the
    // page.
    std::vector<CDesignClipboard::Entry> entries;
    for (const ParseItemPtr& item : m_canvas->GetSelection())
        if (!IsPageItem(*item, page.get()))
            entries.push_back({item->object(), item->frame()});
    m_clipboard.Copy(page, entries);
}

void CDesignImageView::Cut() {
    const auto page = EditedPage();
    if (!IsTemplateEdited())
        return;
    // Removing several objects raises several changes; the batch makes the whole cut one undo
    // step.
    EditBatchScope batch(m_batch);
    // Has to come before the removal, while the objects are still selected.
    Copy();
    // SelectedChildren returns a list of its own, so taking children out of the page does not
    // disturb the loop.
    for (const auto& object : SelectedChildren())
        page->removeChild(pmvImage::ChildRef(object));
    // The canvas's items are rebuilt from the changed page before the selection is read again.
    m_canvas->Reparse();
    OnSelectionChanged();
    batch.End();
}

void CDesignImageView::Paste() {
    const auto page = EditedPage();
    if (!IsTemplateEdited())
        return;
    EditBatchScope batch(m_batch);
    m_clipboard.Paste(*page);
    batch.End();
}

void CDesignImageView::AddArrangeCommands() {
    const auto twoOrMore = [this](State& state) {
        state.enabled = EditedPage() && m_canvas->GetSelection().size() >= 2 && !m_pageSelected;
    };
    const auto oneOrMore = [this](State& state) {
        state.enabled = EditedPage() && !m_canvas->GetSelection().empty() && !m_pageSelected;
    };
    // Wraps an arranging function so that its changes make one undo step. The conditions of
    // twoOrMore are tested again when it runs, as the selection may have changed since the state
    // was set.
    const auto batched = [this](std::function<void(Composite&, const SelectedObjects&)> command) {
        return [this, command] {
            const auto page = EditedPage();
            if (!page || m_pageSelected || m_canvas->GetSelection().size() < 2)
                return;
            EditBatchScope batch(m_batch);
            command(*page, SelectedChildren());
            batch.End();
            m_canvas->update();
        };
    };
    const struct {
        int id;
        // AlignNone leaves that direction alone. ID_ALIGN_CENTRE_VERTICAL sets the horizontal
        // mode, so it brings objects onto a common vertical line, and ID_ALIGN_CENTRE_HORIZONTAL
        // does the reverse.
        AlignMode horizontal, vertical;
    } aligns[] = {{ID_ALIGN_LEFT, AlignLeading, AlignNone},
                  {ID_ALIGN_RIGHT, AlignTrailing, AlignNone},
                  {ID_ALIGN_TOP, AlignNone, AlignLeading},
                  {ID_ALIGN_BOTTOM, AlignNone, AlignTrailing},
                  {ID_ALIGN_CENTRE_VERTICAL, AlignCentre, AlignNone},
                  {ID_ALIGN_CENTRE_HORIZONTAL, AlignNone, AlignCentre}};
    for (const auto& a : aligns) {
        const AlignMode h = a.horizontal, v = a.vertical;
        m_commands.Add(a.id,
                       batched([h, v](Composite& page, const SelectedObjects& s) { AlignObjects(page, s, h, v); }),
                       twoOrMore);
    }
    // The values are flags, so same size is simply width and height combined.
    const std::pair<int, int> sizes[] = {{ID_SAME_WIDTH, SameWidth},
                                         {ID_SAME_HEIGHT, SameHeight},
                                         {ID_SAME_SIZE, SameWidth | SameHeight},
                                         {ID_SAME_ANGLE, SameAngle}};
    for (const auto& [id, flags] : sizes) {
        // Copied into an ordinary variable because C++17 lambdas cannot portably capture a
        // structured binding.
        const int f = flags;
        m_commands.Add(id, batched([f](Composite& page, const SelectedObjects& s) { MakeSameSize(page, s, f); }),
                       twoOrMore);
    }
    const std::pair<int, RestackStep> steps[] = {{ID_ORDER_UP, RestackUp},
                                                 {ID_ORDER_DOWN, RestackDown},
                                                 {ID_ORDER_TO_TOP, RestackToTop},
                                                 {ID_ORDER_TO_BOTTOM, RestackToBottom}};
    for (const auto& [id, step] : steps) {
        const RestackStep s = step;
        m_commands.Add(
                id,
                [this, s] {
                    // Has its own test because batched demands two objects, while one is enough to
                    // restack.
                    if (const auto page = EditedPage(); page && !m_pageSelected)
                        Restack(*page, SelectedChildren(), s);
                },
                oneOrMore);
    }
    const std::pair<int, int> modes[] = {{ID_FILL_MODE_FILL, FillModeFill},
                                         {ID_FILL_MODE_FIT, FillModeFit},
                                         {ID_FILL_MODE_STRETCH, FillModeStretch}};
    for (const auto& [id, mode] : modes) {
        const int m = mode;
        // Gives the selected object when it is the sole selection, is not the page and has a fill
        // mode; otherwise null. Handler and state both use it, so they agree on when the command
        // applies.
        const auto single = [this]() -> std::shared_ptr<pmvImage::IImage> {
            const ParseItems& selection = m_canvas->GetSelection();
            if (selection.size() != 1 || !EditedPage() || IsPageItem(*selection.front(), m_canvas->Image().get()))
                return nullptr;
            const auto& object = selection.front()->object();
            return object && HasFillMode(*object) ? object : nullptr;
        };
        m_commands.Add(
                id,
                [this, m, single] {
                    // The object that comes back from the replacement is selected, so the next
                    // fill-mode command finds it.
                    if (const auto object = single())
                        m_canvas->SelectImageObject(ReplaceWithFillMode(*EditedPage(), object, m));
                },
                [m, single](State& state) {
                    const auto object = single();
                    state.enabled = object != nullptr;
                    state.checked = object && CurrentFillMode(*object) == m;
                });
    }
}

void CDesignImageView::AddDisplayCommands() {
    const struct {
        int id;
        // A pointer to the setting's member, so one handler and one state function serve all four
        // switches.
        bool DesignerSettings::*flag;
        int canvasUpdate; // 0 rulers, 1 cut marks, 2 grid
    } switches[] = {{ID_SHOW_RULERS, &DesignerSettings::ShowRulers, 0},
                    {ID_SHOW_CUT_MARKS, &DesignerSettings::ShowCutMarks, 1},
                    {ID_SHOW_GRID, &DesignerSettings::ShowGrid, 2},
                    {ID_SNAP_TO_GRID, &DesignerSettings::SnapToGrid, 2}};
    for (const auto& s : switches) {
        const auto flag = s.flag;
        const int update = s.canvasUpdate;
        m_commands.Add(
                s.id,
                [this, flag, update] {
                    // Flips a setting reached through TheDesignerSettings, not a member of this
                    // view. Only this view's canvas is refreshed here, by the update that suits
                    // the switch.
                    TheDesignerSettings().*flag = !(TheDesignerSettings().*flag);
                    if (update == 0)
                        m_canvas->UpdateRulers();
                    else if (update == 1)
                        m_canvas->UpdateCutMarks();
                    else
                        m_canvas->UpdateGrid();
                },
                [this, flag](State& state) {
                    state.enabled = m_canvas->Image() != nullptr;
                    state.checked = state.enabled && TheDesignerSettings().*flag;
                });
    }
}
