/*
 * Runs the template designer's screen: it builds the file and version commands and the toolbars,
 * and swaps the edited design in and out. The commands go into the view's table, and the toolbar
 * buttons are bound to that same table, so one state function governs a command wherever it
 * appears. New, Open and Close pass through QuerySave before SetDesign replaces the proxy that the
 * frame, the tools bar and the view share. State functions ask for the edited template afresh each
 * time, because it can be null or change at any moment. The toolbar layout is read at construction
 * and written back at destruction.
 */
#include "designer/ui/DesignFrame.h"

#include "base/WaitCursor.h"
#include "base/CommandTable.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/errors/OperatorQuestion.h"
#include "base/options/ProfileSection.h"
#include "base/ProgramEvents.h"
#include "base/ui/Busy.h"
#include "designer/DesignDialogs.h"
#include "designer/TemplateCompaction.h"
#include "designer/ui/DesignCommands.h"
#include "designer/ui/DesignImageView.h"
#include "designer/ui/DesignOptionsDlg.h"
#include "designer/ui/DesignToolsDlg.h"
#include "document/job/shell/FrameTitle.h"
#include "templates/DesignErrors.h"
#include "templates/DesignHeader.h"
#include "templates/DesignKinds.h"
#include "templates/DesignLoader.h"
#include "templates/DesignTemplate.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>

namespace {

using State = CommandTable::State;

// The constructor reads and the destructor writes with this pair, so changing either string loses
// the layouts already stored.
const QString kBarsSection = QStringLiteral("Design Frame\\Bars\\");
const QString kBarsKey = QStringLiteral("State");

// Without the new-template dialog: an order-item strip or an order header.
std::optional<int> AskNewTemplateKind(QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QObject::tr("New template"),
                    QObject::tr("Which kind of template do you want to make?"), QMessageBox::Cancel, parent);
    QPushButton* item = box.addButton(QObject::tr("Item"), QMessageBox::AcceptRole);
    QPushButton* order = box.addButton(QObject::tr("Order"), QMessageBox::AcceptRole);
    box.exec();
    // Cancel, or closing the box, matches neither button and ends in nullopt, which NewTemplate
    // takes as giving up.
    if (box.clickedButton() == item)
        return DesignKindOrderItemStrip;
    if (box.clickedButton() == order)
        return DesignKindOrderHeader;
    return std::nullopt;
}

// The version commands of one purpose, four in a row: make, discard, open,
// make or discard.
struct VersionKind {
    int purpose;
    // A pointer to the CDesign test for this purpose, called on the edited template when the
    // command states are refreshed.
    bool (CDesign::*allows)() const;
};
// The order fixes the command numbers: row k owns the four ids from ID_DESIGN_PREVIEW_FIRST + 4 *
// k. A new row also needs the loop in AddVersionCommands to go further.
constexpr VersionKind kVersionKinds[] = {{VersionPreview, &CDesign::AllowsPreviewVersion},
                                         {VersionCustomer, &CDesign::AllowsCustomerVersion},
                                         {VersionCustomize, &CDesign::AllowsCustomizeVersion}};

} // namespace

// The commands are added before the bars that bind to them, and the bars before restoreState,
// which can place only bars that already exist. The view and tools are children of the frame, so
// Qt deletes them.
CDesignFrame::CDesignFrame(CTheDocument* document, QWidget* parent)
    : CChildFrame(parent), m_document(document), m_view(new CDesignImageView(this)),
      m_tools(new CDesignToolsDlg(this)) {
    setCentralWidget(m_view);
    AddFileCommands();
    AddVersionCommands();
    AddToolBars();
    // A missing or unreadable state leaves the bars where they were made.
    restoreState(ProfileSection(kBarsSection).Bytes(kBarsKey));
    // Comes last, so an exit event cannot reach a frame that is still being built.
    ProgramEventSource().Advise(this);
}

CDesignFrame::~CDesignFrame() {
    // Listening ends first, so no exit question can be raised while the frame is being taken down.
    ProgramEventSource().Unadvise(this);
    // The file is closed while the proxy is still in place, because EditedTemplate finds the
    // design through it.
    if (CDesignTemplate* design = EditedTemplate())
        design->CloseFile();
    ProfileSection(kBarsSection).SetBytes(kBarsKey, saveState());
    // All three holders let go of the shared proxy here, while the view and the tools bar still
    // exist.
    m_view->SetProxy(nullptr);
    m_tools->SetProxy(nullptr);
    SetProxy(nullptr);
}

CommandTable* CDesignFrame::GetScreenCommands() {
    return &m_view->Commands();
}

// Null both without a design and for a design that is not a template, so callers test the result
// or rely on a command state that did.
CDesignTemplate* CDesignFrame::EditedTemplate() const {
    return dynamic_cast<CDesignTemplate*>(GetDesign());
}

// A null design still gets a proxy of its own, so the three users always switch to the same new
// one.
void CDesignFrame::SetDesign(std::unique_ptr<CDesignInstance> design) {
    auto proxy = std::make_shared<CDesignProxy>(std::move(design));
    SetProxy(proxy);
    m_tools->SetProxy(proxy);
    m_view->SetProxy(proxy);
}

void CDesignFrame::Retitle() {
    CDesignTemplate* design = EditedTemplate();
    SetFrameTitle(window(), design ? design->GetSourcePath() : QString());
}

// The view passes the focus on to its canvas, its focus proxy, so the arrow keys work as soon as
// the screen appears.
void CDesignFrame::OnScreenShown() {
    Retitle();
    m_view->setFocus();
}

bool CDesignFrame::QuerySave() {
    CDesignTemplate* design = EditedTemplate();
    if (!design || !design->IsModified())
        return true;
    switch (AskOperatorThreeWay({this, tr("Template design has not been saved. Save?"), true})) {
    case AnswerNo:
        return true;
    case AnswerCancel:
        return false;
    case AnswerYes:
        break;
    }
    // Starts as false and changes only through SaveFile's result. A save that gives false and one
    // that throws, which RunReported handles, both keep the template open.
    bool saved = false;
    if (!RunReported([&] { saved = design->SaveFile(this); }))
        return false;
    return saved;
}

long CDesignFrame::OnEvent(EventSource*, Event* event) {
    // The veto is only ever set, never cleared, so an objection from another listener stands.
    if (auto* exiting = EventAs<ExitingEvent>(event))
        if (!QuerySave())
            exiting->veto = true;
    return 0;
}

void CDesignFrame::NewTemplate() {
    if (!QuerySave())
        return;
    // An empty runner means that no dialog was registered; the short built-in question is asked
    // instead.
    const NewTemplateRunner& run = DesignDialogs::Instance().NewTemplateDialog();
    const std::optional<int> kind = run ? run(this) : AskNewTemplateKind(this);
    if (!kind)
        return;
    // The new design is made before the old one is let go, so a failure here leaves the present
    // template open.
    auto design = NewDesignTemplate(*kind);
    if (!design)
        throw CMyException(E_INVALIDARG, tr("No template of kind %1 can be made.").arg(*kind));
    SetDesign(std::move(design));
    Retitle();
}

void CDesignFrame::OpenTemplate() {
    if (!QuerySave())
        return;
    std::unique_ptr<CDesignTemplate> design;
    try {
        design = OpenDesignFileDialog(this, true);
    } catch (const CMyException& error) {
        // An invalid file gets its own message and the present template stays. Any other error
        // goes on to the caller.
        if (error.GetHResult() != E_FILE_INVALID)
            throw;
        ShowMessage(tr("Cannot open template file!"), ReportIcon::Error);
        return;
    }
    // No design came back, so the present one stays.
    if (!design)
        return;
    SetDesign(std::move(design));
    Retitle();
}

// Uses the template without a null test, relying on the command being enabled just for an open
// file that is not new.
void CDesignFrame::CloseAndCompact() {
    if (!QuerySave())
        return;
    CDesignTemplate* design = EditedTemplate();
    // The path is copied first, since the template is gone once SetDesign(nullptr) has run. The
    // file is closed before CompactTemplateFile works on it by its path.
    const QString path = design->GetSourcePath();
    design->CloseFile();
    SetDesign(nullptr);
    Retitle();
    WaitCursor wait;
    CBusyApp busy(tr("Compacting file ... please wait."), 1);
    CompactTemplateFile(path);
}

void CDesignFrame::AddFileCommands() {
    CommandTable& commands = m_view->Commands();
    // Shared by Save, Save as and Close and compact. The handlers use EditedTemplate without a
    // test and depend on this state.
    const auto fileOpen = [this](State& state) {
        CDesignTemplate* design = EditedTemplate();
        state.enabled = design && design->IsFileOpen();
    };
    commands.Add(ID_DESIGN_NEW, [this] { NewTemplate(); });
    commands.Add(ID_DESIGN_OPEN, [this] { OpenTemplate(); });
    commands.Add(
            ID_DESIGN_SAVE,
            [this] {
                // An error is reported inside, so Retitle runs either way and shows the path the
                // template has now.
                RunReported([this] { EditedTemplate()->SaveFile(this); });
                Retitle();
            },
            fileOpen);
    commands.Add(
            ID_DESIGN_SAVE_AS,
            [this] {
                RunReported([this] { EditedTemplate()->SaveFileAs(this); });
                Retitle();
            },
            fileOpen);
    commands.Add(
            ID_DESIGN_CLOSE_COMPACT, [this] { CloseAndCompact(); },
            [this, fileOpen](State& state) {
                // fileOpen goes first: when it leaves the command disabled, the && stops before
                // EditedTemplate is dereferenced.
                fileOpen(state);
                state.enabled = state.enabled && !EditedTemplate()->IsNewFile();
            });
    // The view's canvas shows the new grid and rulers at once.
    commands.Add(ID_DESIGN_OPTIONS, [this] {
        if (ShowDesignerOptions(this))
            m_view->Canvas().RecalcLayout(true);
    });
    commands.Add(
            ID_DESIGN_PROPERTIES,
            [this] {
                if (const auto& run = DesignDialogs::Instance().TemplateDialog(TemplateDialogKind::Properties))
                    run(this, *EditedTemplate());
            },
            [this](State& state) {
                state.enabled =
                        EditedTemplate() && DesignDialogs::Instance().TemplateDialog(TemplateDialogKind::Properties);
            });
}

// Adds the commands for orientations and for the versions of a design. Most handlers just call the
// shared design functions, while the states decide what can be chosen.
void CDesignFrame::AddVersionCommands() {
    CommandTable& commands = m_view->Commands();
    const auto canSplit = [this] { return EditedTemplate() && CanSplitOrientations(); };
    // Split and merge exclude each other: with canSplit true, exactly one is enabled, depending on
    // whether the design is already orientation dependent.
    commands.Add(
            ID_DESIGN_SPLIT_ORIENTATIONS, [this] { SplitOrientations(); },
            [this, canSplit](State& state) { state.enabled = canSplit() && !IsOrientationDependent(); });
    commands.Add(
            ID_DESIGN_MERGE_ORIENTATIONS, [this] { MergeOrientations(); },
            [this, canSplit](State& state) { state.enabled = canSplit() && IsOrientationDependent(); });
    for (int orientation : {OrientationHorizontal, OrientationVertical})
        commands.Add(
                orientation == OrientationHorizontal ? ID_DESIGN_HORIZONTAL : ID_DESIGN_VERTICAL,
                [this, orientation] { SelectOrientation(orientation); },
                [this, canSplit, orientation](State& state) {
                    state.enabled = canSplit() && IsOrientationDependent();
                    // The check mark does not ask for a split design, so an unsplit one still
                    // shows its orientation on a disabled command.
                    state.checked = canSplit() && GetOrientation() == orientation;
                });
    commands.Add(
            ID_DESIGN_PRINTABLE, [this] { SelectPurpose(VersionDefault); },
            [this](State& state) {
                state.enabled = EditedTemplate() != nullptr;
                state.checked = state.enabled && GetPurpose() == VersionDefault;
            });
    for (int k = 0; k < 3; ++k) {
        const VersionKind kind = kVersionKinds[k];
        // For k = 1 this is ID_DESIGN_PREVIEW_FIRST + 4, and the row's commands take that id and
        // the next three.
        const int first = ID_DESIGN_PREVIEW_FIRST + 4 * k;
        // The lambdas copy kind, because they are called long after this pass of the loop has
        // ended.
        const auto allows = [this, kind] { return EditedTemplate() && (EditedTemplate()->*kind.allows)(); };
        const auto has = [this, kind] { return EditedTemplate() && EditedTemplate()->HasVersion(kind.purpose); };
        commands.Add(
                first, [this, kind] { MakeVersion(kind.purpose); },
                [allows, has](State& state) { state.enabled = allows() && !has(); });
        commands.Add(
                first + 1,
                [this, kind, has] {
                    // Tested again when the command runs, so nothing is discarded if the version
                    // has gone since the state was last refreshed.
                    if (has())
                        DiscardVersion(kind.purpose);
                },
                [allows, has](State& state) { state.enabled = allows() && has(); });
        commands.Add(
                first + 2, [this, kind] { SelectPurpose(kind.purpose); },
                [this, has, kind](State& state) {
                    // Opening asks only whether the version exists, not whether the design allows
                    // making one.
                    state.enabled = has();
                    state.checked = has() && GetPurpose() == kind.purpose;
                });
        // One command that works as a switch: checked while the version exists, and running it
        // makes or discards accordingly.
        commands.Add(
                first + 3,
                [this, kind, has] {
                    if (has())
                        DiscardVersion(kind.purpose);
                    else
                        MakeVersion(kind.purpose);
                },
                [allows, has](State& state) {
                    state.enabled = allows();
                    state.checked = has();
                });
    }
}

void CDesignFrame::AddToolBars() {
    struct Button {
        // An id of 0 stands for a separator; its text is not used.
        int id;
        const char* text;
    };
    const struct {
        const char* title;
        std::vector<Button> buttons;
    } bars[] = {
            {"Main", {{ID_DESIGN_NEW, "New"}, {ID_DESIGN_OPEN, "Open"}, {ID_DESIGN_SAVE, "Save"}}},
            {"Components",
             {{ID_INSERT_HOLE, "Hole"},
              {0, ""},
              {ID_INSERT_GRAPHIC, "Graphic"},
              {ID_INSERT_FILL, "Fill"},
              {ID_INSERT_TEXT, "Text"},
              {ID_INSERT_CURVED_TEXT, "Curved text"},
              {ID_INSERT_BARCODE, "Barcode"},
              {ID_INSERT_BARCODE_2D, "2D barcode"},
              {0, ""},
              {ID_INSERT_LABELED_HOLE, "Labeled image"}}},
            {"Tools",
             {{ID_SHOW_RULERS, "Rulers"},
              {ID_SHOW_CUT_MARKS, "Cut marks"},
              {ID_SHOW_GRID, "Grid"},
              {ID_SNAP_TO_GRID, "Snap"},
              {0, ""},
              {ID_ORDER_UP, "Up"},
              {ID_ORDER_DOWN, "Down"},
              {ID_ORDER_TO_TOP, "To top"},
              {ID_ORDER_TO_BOTTOM, "To bottom"},
              {0, ""},
              {ID_ALIGN_LEFT, "Left"},
              {ID_ALIGN_CENTRE_VERTICAL, "Centre"},
              {ID_ALIGN_RIGHT, "Right"},
              {0, ""},
              {ID_ALIGN_TOP, "Top"},
              {ID_ALIGN_CENTRE_HORIZONTAL, "Middle"},
              {ID_ALIGN_BOTTOM, "Bottom"},
              {0, ""},
              {ID_SAME_WIDTH, "Same width"},
              {ID_SAME_HEIGHT, "Same height"},
              {ID_SAME_SIZE, "Same size"},
              {ID_SAME_ANGLE, "Same angle"}}},
            {"Layout",
             {{ID_SET_MASK, "Mask"},
              {0, ""},
              {ID_FILL_MODE_FILL, "Fill"},
              {ID_FILL_MODE_FIT, "Fit"},
              {ID_FILL_MODE_STRETCH, "Stretch"}}},
    };
    for (const auto& bar : bars) {
        QToolBar* toolBar = addToolBar(tr(bar.title));
        // The object name is the untranslated title. saveState and restoreState match bars by this
        // name, so a stored layout survives a change of language.
        toolBar->setObjectName(QLatin1String(bar.title));
        for (const Button& button : bar.buttons) {
            if (button.id == 0) {
                toolBar->addSeparator();
                continue;
            }
            QAction* action = toolBar->addAction(tr(button.text));
            m_view->Commands().Bind(button.id, action);
        }
    }
    addToolBarBreak();
    QToolBar* tools = addToolBar(tr("Tools"));
    // This bar shares the title "Tools" with one above, so it needs a different object name for
    // its place to be stored separately.
    tools->setObjectName(QStringLiteral("ToolsBar"));
    tools->addWidget(m_tools);
}
