/*
 * Edits the characters and formatting of a text object, with a toolbar that follows the selection.
 * Toolbar actions change the working Text at once through the control's current selection, and
 * RefreshSelection then reads the formatting back into the toolbar. Curved text is edited through
 * a plain Text copy that accept copies back. SetText or SetCurvedText must run before the dialog
 * is shown: they save the scale, set it to 1 for editing, build the toolbar and start the control.
 * Closing puts the saved scale back. Flags keep the toolbar's own updates from being taken for
 * user input.
 */
#include "designer/ui/dialogs/DesignEditTextDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/ui/ModalDialog.h"
#include "controls/colour/ColourPicker.h"
#include "controls/text/TextImageCtrl.h"
#include "designer/objects/CurvedTextCopy.h"
#include "designer/objects/TextSelectionFormat.h"
#include "designer/ui/dialogs/ToolbarChecks.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

using pmvImage::TextFormat;

namespace designer_text_dialog {

// An edit with up and down arrows whose steps run the dialog's own rule
// instead of changing a value of the edit's own.
class StepEdit : public QAbstractSpinBox {
public:
    StepEdit(QWidget* parent, int id, std::function<void(int)> onStep)
        : QAbstractSpinBox(parent), m_onStep(std::move(onStep)) {
        setObjectName(QString::number(id));
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        setKeyboardTracking(true);
        setFixedWidth(72);
    }
    // lineEdit() is protected in Qt, so this opens it to the dialog, which connects to its signals
    // and sets its text.
    QLineEdit* edit() const { return lineEdit(); }
    // Qt passes 1 for the up arrow, -1 for the down arrow and 10 or -10 for the page keys. The
    // text changes only if the callback sets it.
    void stepBy(int steps) override {
        if (m_onStep)
            m_onStep(steps);
    }

protected:
    // The edit knows no minimum or maximum, so both arrows work whenever it is enabled; any limit
    // is up to the callback's rule.
    StepEnabled stepEnabled() const override { return isEnabled() ? StepUpEnabled | StepDownEnabled : StepNone; }

private:
    std::function<void(int)> m_onStep;
};

} // namespace designer_text_dialog

using designer_text_dialog::StepEdit;

namespace {

// Longest face name, in UTF-16 units, that the font list offers and that OnFontChosen copies into
// a format.
constexpr int kFaceLength = 31;
const QColor kControlBackground(189, 203, 189);

// Leaves an edit that shows the text already alone: setting it anew
// would move its cursor and redraw it.
void SetEditText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text)
        edit->setText(text);
}

// The size the operator last gave a text dialog in this process.
QSize& RememberedSize() {
    // A default QSize is invalid, which tells showEvent that no size has been remembered yet.
    static QSize size;
    return size;
}

} // namespace

CDesignEditTextDlg::CDesignEditTextDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Text"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("546"));
    m_toolbar->setIconSize(QSize(16, 15));
    m_checks = new ToolbarChecks(m_toolbar);
    // As the layout's menu bar, the toolbar sits at the top edge outside the margins. It stays
    // empty until BuildToolbar runs.
    layout->setMenuBar(m_toolbar);
    m_control = new CPmvTextImageCtrl(this);
    m_control->setObjectName(QStringLiteral("3182"));
    m_control->setMinimumSize(360, 160);
    m_control->SetBackgroundColour(kControlBackground);
    layout->addWidget(m_control, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // RefreshSelection returns at once until Initialise is done, so selection changes during setup
    // do no harm to a half-built toolbar.
    connect(m_control, &CPmvTextImageCtrl::selChanged, this, [this] { RefreshSelection(); });
}

CDesignEditTextDlg::~CDesignEditTextDlg() = default;

// Lists the families a text can use: scalable ones that cover more than symbols and whose name
// fits the face field, so a name of 32 units is dropped. Each name enters once, which lets
// BuildToolbar map it to a single index.
QStringList CDesignEditTextDlg::FontFamilies() {
    QFontDatabase fonts;
    QStringList families;
    for (const QString& family : fonts.families()) {
        const QList<QFontDatabase::WritingSystem> systems = fonts.writingSystems(family);
        const bool symbolOnly = systems.size() == 1 && systems.front() == QFontDatabase::Symbol;
        if (fonts.isScalable(family) && !symbolOnly && family.size() <= kFaceLength && !families.contains(family))
            families << family;
    }
    families.sort(Qt::CaseInsensitive);
    return families;
}

void CDesignEditTextDlg::SetText(std::shared_ptr<pmvImage::Text> text, int features) {
    // A null m_curved is what marks plain text for BuildToolbar, Initialise, accept and reject.
    m_curved.reset();
    m_text = std::move(text);
    m_features = features;
    // The control takes Enter just when wrapping is on offer.
    m_control->SetTakesEnter(!(features & NoWrapButton));
    // This is a copy, so the new scale counts only after setLayout. The old scale is kept for
    // RestoreScale, which both accept and reject use for plain text.
    pmvImage::TextLayoutSettings layout = m_text->layout();
    m_savedScale = layout.scale;
    m_scaleSaved = true;
    layout.scale = 1.0;
    m_text->setLayout(layout);
    // The toolbar has to exist first, because Initialise sets the states of its buttons.
    BuildToolbar();
    Initialise();
}

void CDesignEditTextDlg::SetCurvedText(std::shared_ptr<pmvImage::CurvedText> curved, int features) {
    // The copy is taken before the pointer is moved away below and before the original's scale is
    // changed.
    m_text = designer::CopyCurvedTextToText(*curved);
    m_curved = std::move(curved);
    // Fitting, wrapping and vertical alignment are fixed for curved text, so their buttons are
    // held back whatever the caller asked for.
    m_features = features | NoFitButton | NoWrapButton | NoVerticalAlignment;
    m_control->SetTakesEnter(false);
    pmvImage::TextLayoutSettings layout = m_text->layout();
    // Because fitting is on, RefreshSelection enables the size edit for curved text only while
    // part of the text is selected.
    layout.fitToFrame = true;
    layout.verticalAlignment = pmvImage::AlignMiddle;
    m_text->setLayout(layout);
    m_savedScale = m_curved->scale();
    m_scaleSaved = true;
    // This changes the caller's object, not the copy, so reject has to set the saved scale again.
    m_curved->setScale(1.0);
    BuildToolbar();
    Initialise();
}

QAction* CDesignEditTextDlg::AddToggle(Command command, const QString& text, const QString& tip) {
    QAction* action = m_toolbar->addAction(text);
    action->setToolTip(tip);
    action->setCheckable(true);
    action->setObjectName(QString::number(command));
    // triggered comes from user action and not from setChecked, so SetState can update a button
    // without running its command. Qt has already flipped the check by then, and OnCommand reads
    // the new state.
    connect(action, &QAction::triggered, this, [this, command] { RunReported([&] { OnCommand(command); }); });
    m_actions[command] = action;
    m_checks->Add(action);
    return action;
}

void CDesignEditTextDlg::BuildToolbar() {
    m_toolbar->clear();
    // The map holds plain pointers to the actions of the previous build, so it is emptied along
    // with the toolbar.
    m_actions.clear();
    const bool curved = m_curved != nullptr;
    m_fonts = new QComboBox(m_toolbar);
    m_fonts->setObjectName(QStringLiteral("3183"));
    const QStringList families = FontFamilies();
    m_fonts->addItems(families);
    // Adding items selects the first one; -1 shows no font until a selection has been read.
    m_fonts->setCurrentIndex(-1);
    m_faceIndex.clear();
    for (int i = 0; i < families.size(); ++i)
        m_faceIndex.insert(families[i], i);
    // activated is sent for a choice made by the user, not for setCurrentIndex.
    connect(m_fonts, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { OnFontChosen(index); });
    m_toolbar->addWidget(m_fonts);
    m_toolbar->addSeparator();
    // The button is created even when hidden, so the fit state is handled the same way in both
    // cases.
    AddToggle(CmdFit, tr("Fit"), tr("Fit text to frame"))->setVisible(!(m_features & NoFitButton));
    m_size = new StepEdit(m_toolbar, 3215, [this](int steps) { StepSizeBy(steps); });
    // textEdited reports typing but not setText, so sizes shown by RefreshSelection are not
    // applied again.
    connect(m_size->edit(), &QLineEdit::textEdited, this, [this] { OnSizeEdited(); });
    m_toolbar->addWidget(m_size);
    if (curved) {
        m_kerningLabel = new QLabel(tr(" Kerning "), m_toolbar);
        m_kerningLabel->setObjectName(QStringLiteral("3218"));
        m_toolbar->addWidget(m_kerningLabel);
        // No edit signal is connected here: accept reads the kerning from the edit.
        m_kerning = new StepEdit(m_toolbar, 3217, [this](int steps) { StepKerningBy(steps); });
        m_toolbar->addWidget(m_kerning);
    }
    AddToggle(CmdWrap, tr("Wrap"), tr("Wrap text"))->setVisible(!(m_features & NoWrapButton));
    m_toolbar->addSeparator();
    AddToggle(CmdBold, tr("B"), tr("Bold"));
    AddToggle(CmdItalic, tr("I"), tr("Italic"));
    AddToggle(CmdUnderline, tr("U"), tr("Underline"));
    m_toolbar->addSeparator();
    m_colour = new CColourPicker(m_toolbar);
    m_colour->setObjectName(QStringLiteral("3184"));
    m_colour->SetDlgCtrlID(3184);
    connect(m_colour, &CColourPicker::notify, this, [this](const NMHDR& r) {
        if (r.code == NM_CHANGED)
            OnColourChanged();
    });
    m_toolbar->addWidget(m_colour);
    m_opacity = new StepEdit(m_toolbar, 3424, [this](int steps) { StepOpacityBy(steps); });
    // Unlike the size edit this listens to textChanged, because StepOpacityBy applies its result
    // by setting the text. OnOpacityEdited therefore needs the m_updating test.
    connect(m_opacity->edit(), &QLineEdit::textChanged, this, [this] { OnOpacityEdited(); });
    m_toolbar->addWidget(m_opacity);
    m_toolbar->addSeparator();
    auto* alignment = new QActionGroup(this);
    for (const auto& a : {std::make_pair(CmdAlignLeft, tr("Left")), std::make_pair(CmdAlignCentre, tr("Centre")),
                          std::make_pair(CmdAlignRight, tr("Right"))})
        alignment->addAction(AddToggle(a.first, a.second, a.second));
    alignment->setExclusive(false); // an indeterminate state shows none checked
    if (!curved) {
        m_toolbar->addSeparator();
        for (const auto& v :
             {std::make_pair(CmdVerticalTop, tr("Top")), std::make_pair(CmdVerticalMiddle, tr("Middle")),
              std::make_pair(CmdVerticalBottom, tr("Bottom"))})
            AddToggle(v.first, v.second, v.second)->setVisible(!(m_features & NoVerticalAlignment));
    }
    // The embedded controls (colour, opacity) cannot go into the toolbar's
    // overflow menu: the dialog is never narrower than the whole toolbar.
    setMinimumWidth(m_toolbar->sizeHint().width());
}

void CDesignEditTextDlg::Initialise() {
    RunReported([&] {
        m_control->SetImage(m_text);
        const pmvImage::TextLayoutSettings& layout = m_text->layout();
        SetState(CmdFit, layout.fitToFrame ? Checked : Unchecked);
        SetState(CmdWrap, layout.wrap ? Checked : Unchecked);
        if (!m_curved) {
            SetState(CmdVerticalTop, layout.verticalAlignment == pmvImage::AlignTop ? Checked : Unchecked);
            SetState(CmdVerticalMiddle, layout.verticalAlignment == pmvImage::AlignMiddle ? Checked : Unchecked);
            SetState(CmdVerticalBottom, layout.verticalAlignment == pmvImage::AlignBottom ? Checked : Unchecked);
        }
        if (m_kerning)
            m_kerning->edit()->setText(designer::FormatKerningText(m_curved->kerning()));
        // Text typed at the caret takes the caret's run as it is recorded:
        // fields it leaves unset stay unset.
        const int caret = m_text->caret();
        // A run covers its start but not its end. With runs of 5 characters at 0 and 3 at 5, a
        // caret at 5 is outside the first and takes the format of the second.
        for (const pmvImage::TextRun& run : m_text->enumRuns())
            if (caret >= run.start && caret < run.start + run.length)
                m_text->insertFormat(run.format);
    });
    // Must be set before the call below, which does nothing while the flag is off.
    m_initialised = true;
    RefreshSelection();
    m_control->setFocus();
}

// Tries the stored index first and checks that the list still shows that face there; otherwise it
// searches the list. A face that is not listed gives -1, which clears the font box.
int CDesignEditTextDlg::FaceIndex(const QString& face) const {
    const auto at = m_faceIndex.constFind(face);
    if (at != m_faceIndex.constEnd() && m_fonts->itemText(*at) == face)
        return *at;
    return m_fonts->findText(face, Qt::MatchExactly);
}

pmvImage::TextBody& CDesignEditTextDlg::Body() const {
    return *m_text;
}

void CDesignEditTextDlg::SetState(Command command, ButtonState state) {
    m_states[command] = state;
    // A button can show just on or off, so Indeterminate looks unchecked and the difference lives
    // in m_states.
    if (QAction* action = Action(command))
        m_checks->SetChecked(action, state == Checked);
}

CDesignEditTextDlg::ButtonState CDesignEditTextDlg::State(Command command) const {
    const auto at = m_states.find(command);
    // A command whose state was never set counts as Unchecked.
    return at == m_states.end() ? Unchecked : at->second;
}

QAction* CDesignEditTextDlg::Action(Command command) const {
    const auto at = m_actions.find(command);
    return at == m_actions.end() ? nullptr : at->second;
}

QLineEdit* CDesignEditTextDlg::SizeEdit() const {
    return m_size->edit();
}
QLineEdit* CDesignEditTextDlg::OpacityEdit() const {
    return m_opacity->edit();
}
QLineEdit* CDesignEditTextDlg::KerningEdit() const {
    // Null when the dialog has no kerning edit, so callers have to test it.
    return m_kerning ? m_kerning->edit() : nullptr;
}
QString CDesignEditTextDlg::SizeText() const {
    return SizeEdit()->text();
}
QString CDesignEditTextDlg::OpacityText() const {
    return OpacityEdit()->text();
}
QString CDesignEditTextDlg::KerningText() const {
    return m_kerning ? m_kerning->edit()->text() : QString();
}
bool CDesignEditTextDlg::IsSizeEnabled() const {
    return m_size->isEnabled();
}

void CDesignEditTextDlg::RefreshSelection() {
    if (!m_initialised || !m_text)
        return;
    RunReported([&] {
        const designer::TextSelection selection =
                designer::TextSelection::Between(m_control->GetSelStart(), m_control->GetSelEnd());
        // A text of length 1 is treated as empty, so last is both the number of characters to edit
        // and the end of a full selection.
        const int last = m_text->length() - 1;
        // Queued, so the size is reset after this refresh has finished and not while the format is
        // being read.
        if (last == 0)
            QMetaObject::invokeMethod(
                    this, [this] { ResetSizeIfEmpty(); }, Qt::QueuedConnection);
        const TextFormat format = designer::ReadSelectionFormat(Body(), selection);
        // Keeps the font box quiet while it is set from code. An unset mask bit, here and below,
        // means the selection gives no value for that field.
        const QSignalBlocker blockFonts(m_fonts);
        const QString face = (format.mask & TextFormat::MaskFace) ? QString::fromUtf16(format.face) : QString();
        if (face.isEmpty() ? m_fonts->currentIndex() != -1 : m_fonts->currentText() != face)
            m_fonts->setCurrentIndex(face.isEmpty() ? -1 : FaceIndex(face));

        // Setting the opacity text fires textChanged; the flag stops OnOpacityEdited from writing
        // the shown value back into the selection.
        m_updating = true;
        if (format.mask & TextFormat::MaskSize) {
            const auto reference = designer::DisplaySizeReference(*m_text, m_features & NoFitButton);
            // Holds what the size text depends on: the size, whether there is a reference, and the
            // reference's units and length.
            const ShownSize shown{format.size, bool(reference), reference ? reference->units : 0,
                                  reference ? reference->length : 0};
            SetEditText(m_size->edit(), m_sizeText.Text(shown, [&reference](const ShownSize& s) {
                return designer::FormatSizeText(std::get<0>(s), reference);
            }));
        } else {
            // With no size to report for the selection the edit is blank, not left with an old
            // number.
            SetEditText(m_size->edit(), QString());
        }
        // With last at 10, a selection from 0 to 10 is the whole text and not partial, while 2 to
        // 10 or 0 to 7 is. An empty text is never partial.
        const bool partial = last > 0 && (selection.start > 0 || selection.end < last);
        // Fitting sets the size of the whole text, so while it is on a size can be given to a part
        // only.
        m_size->setEnabled(partial || State(CmdFit) != Checked);
        if (m_opacity->isEnabled() && (format.mask & TextFormat::MaskOpacity))
            SetEditText(m_opacity->edit(), m_opacityText.Text(format.opacity, designer::FormatOpacityText));
        m_updating = false;

        const std::pair<Command, std::uint32_t> effects[] = {{CmdBold, TextFormat::MaskBold},
                                                             {CmdItalic, TextFormat::MaskItalic},
                                                             {CmdUnderline, TextFormat::MaskUnderline}};
        for (const auto& e : effects) {
            const std::uint32_t bit = e.second >> 1; // the effect bit of each mask bit
            // Three outcomes: no mask bit means Indeterminate, otherwise the effect bit decides
            // between Checked and Unchecked.
            SetState(e.first, !(format.mask & e.second) ? Indeterminate : (format.effects & bit) ? Checked : Unchecked);
        }
        if (format.mask & TextFormat::MaskColour)
            m_colour->SetColour(format.colour);
        else
            m_colour->SetNoColour();

        const pmvImage::ParagraphFormat paragraph = designer::ReadSelectionParagraph(Body(), selection);
        const Command aligns[] = {CmdAlignLeft, CmdAlignCentre, CmdAlignRight};
        // The array order matches the alignment values 0, 1 and 2 that OnCommand applies.
        for (int i = 0; i < 3; ++i)
            SetState(aligns[i], !(paragraph.mask & 1) ? Indeterminate : paragraph.alignment == i ? Checked : Unchecked);
    });
}

// Reads the selection anew on each call, so the format goes to what is selected now. Callers set
// the mask bits of the fields they fill in, and the repaint shows the result.
void CDesignEditTextDlg::ApplyFormat(const TextFormat& format) {
    designer::ApplySelectionFormat(
            Body(), designer::TextSelection::Between(m_control->GetSelStart(), m_control->GetSelEnd()), format);
    m_control->update();
}

void CDesignEditTextDlg::OnCommand(Command command) {
    const designer::TextSelection selection =
            designer::TextSelection::Between(m_control->GetSelStart(), m_control->GetSelEnd());
    const bool checked = Action(command) && Action(command)->isChecked();
    pmvImage::TextLayoutSettings layout = m_text->layout();
    TextFormat format;
    switch (command) {
    case CmdBold:
    case CmdItalic:
    case CmdUnderline: {
        // Relies on the three commands, the effect bits and the mask bits each following one
        // another in this order. Italic gives 1, so both MaskBold and Bold are shifted by one
        // place.
        const int index = command - CmdBold; // 0 bold, 1 italic, 2 underline
        format.mask = TextFormat::MaskBold << index;
        // With the mask bit set and the effect bit zero, the effect is removed from the selection.
        format.effects = checked ? (TextFormat::Bold << index) : 0;
        ApplyFormat(format);
        break;
    }
    // Horizontal alignment sets no button state here; RefreshSelection at the end reads it back
    // from the paragraphs.
    case CmdAlignLeft:
        designer::ApplySelectionAlignment(Body(), selection, 0);
        break;
    case CmdAlignCentre:
        designer::ApplySelectionAlignment(Body(), selection, 1);
        break;
    case CmdAlignRight:
        designer::ApplySelectionAlignment(Body(), selection, 2);
        break;
    case CmdVerticalTop:
    case CmdVerticalMiddle:
    case CmdVerticalBottom:
        layout.verticalAlignment = command == CmdVerticalTop      ? pmvImage::AlignTop
                                   : command == CmdVerticalMiddle ? pmvImage::AlignMiddle
                                                                  : pmvImage::AlignBottom;
        m_text->setLayout(layout);
        // RefreshSelection does not cover vertical alignment and these buttons have no group, so
        // the other two are switched off here.
        for (Command v : {CmdVerticalTop, CmdVerticalMiddle, CmdVerticalBottom})
            SetState(v, v == command ? Checked : Unchecked);
        break;
    case CmdWrap:
        layout.wrap = checked ? pmvImage::WrapWords : pmvImage::WrapNone;
        m_text->setLayout(layout);
        SetState(CmdWrap, checked ? Checked : Unchecked);
        break;
    case CmdFit:
        layout.fitToFrame = checked;
        m_text->setLayout(layout);
        SetState(CmdFit, checked ? Checked : Unchecked);
        break;
    case CmdGrow:
    case CmdShrink:
        // One command changes the size by the same 0.1 as one step of the size arrows.
        designer::StepSelectionSize(Body(), selection, command == CmdGrow ? 0.1 : -0.1);
        break;
    }
    // Every command ends with a repaint and a fresh reading, because a layout change such as
    // fitting also decides whether the size edit is enabled.
    m_control->update();
    RefreshSelection();
}

void CDesignEditTextDlg::StepSizeBy(int steps) {
    RunReported([&] {
        designer::StepSelectionSize(Body(),
                                    designer::TextSelection::Between(m_control->GetSelStart(), m_control->GetSelEnd()),
                                    0.1 * steps);
        m_control->update();
    });
    RefreshSelection();
    // Queued, so the focus returns to the text after the size edit has finished handling its own
    // event.
    QMetaObject::invokeMethod(m_control, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
}

void CDesignEditTextDlg::OnSizeEdited() {
    if (m_updating || !m_size->isEnabled())
        return;
    RunReported([&] {
        // Parses against the same reference that RefreshSelection formats with, so a shown size is
        // read back in the same terms.
        const auto size = designer::ParseSizeText(m_size->edit()->text(),
                                                  designer::DisplaySizeReference(*m_text, m_features & NoFitButton));
        // Text that is not yet a size is ignored and the selection keeps its format. The edit is
        // not refreshed either, so typing is not overwritten midway.
        if (!size)
            return;
        TextFormat format;
        format.mask = TextFormat::MaskSize;
        format.size = *size;
        ApplyFormat(format);
    });
}

void CDesignEditTextDlg::OnOpacityEdited() {
    if (m_updating || !m_opacity->isEnabled())
        return;
    RunReported([&] {
        TextFormat format;
        format.mask = TextFormat::MaskOpacity;
        format.opacity = designer::ParseOpacityText(m_opacity->edit()->text());
        ApplyFormat(format);
    });
}

void CDesignEditTextDlg::StepOpacityBy(int steps) {
    // Setting the text fires textChanged, and OnOpacityEdited applies the value. The step count is
    // passed negated: the up arrow's 1 arrives as -1.
    m_opacity->edit()->setText(designer::StepOpacityText(m_opacity->edit()->text(), -steps));
    RefreshSelection();
}

void CDesignEditTextDlg::StepKerningBy(int steps) {
    if (!m_kerning)
        return;
    // Changes the edit's text and nothing else; the curved text receives the kerning in accept.
    m_kerning->edit()->setText(designer::StepKerningText(m_kerning->edit()->text(), -steps));
    RefreshSelection();
}

void CDesignEditTextDlg::OnFontChosen(int index) {
    // Done before the index test, so the keyboard goes back to the text in either case.
    m_control->setFocus();
    if (index < 0)
        return;
    RunReported([&] {
        TextFormat format;
        format.mask = TextFormat::MaskFace;
        format.charset = 0;
        const QString face = m_fonts->itemText(index).left(kFaceLength);
        // Copies at most 31 units, the characters alone, without adding a terminator.
        std::copy(face.utf16(), face.utf16() + face.size(), format.face);
        ApplyFormat(format);
    });
    RefreshSelection();
}

void CDesignEditTextDlg::OnColourChanged() {
    m_control->setFocus();
    RunReported([&] {
        TextFormat format;
        format.mask = TextFormat::MaskColour;
        format.colour = m_colour->GetColour();
        ApplyFormat(format);
    });
    RefreshSelection();
}

void CDesignEditTextDlg::ResetSizeIfEmpty() {
    // Tested again because the call was queued and the user may have typed something since.
    if (!m_text || m_text->length() != 1)
        return;
    RunReported([&] {
        TextFormat format;
        format.mask = TextFormat::MaskSize;
        format.size = 1.0;
        // The largest 32-bit signed number reaches past the end of the text whatever its length.
        m_text->setFormat(0, 0x7FFFFFFF, format);
    });
}

void CDesignEditTextDlg::RestoreScale() {
    if (!m_scaleSaved)
        return;
    // The layout is read again rather than kept from the start, so fitting, wrapping and alignment
    // chosen in the dialog survive and the scale alone goes back.
    pmvImage::TextLayoutSettings layout = m_text->layout();
    layout.scale = m_savedScale;
    m_text->setLayout(layout);
}

void CDesignEditTextDlg::accept() {
    const bool done = RunReported([&] {
        // Has to come before the copy, so the working text carries its real scale, not the 1 used
        // for editing, when it is copied to the curved text.
        RestoreScale();
        if (m_curved) {
            designer::CopyTextToCurvedText(*m_text, *m_curved);
            m_curved->setKerning(designer::ParseKerningText(KerningText()));
        }
    });
    // After a reported failure the dialog stays open.
    if (done)
        QDialog::accept();
}

void CDesignEditTextDlg::reject() {
    RunReported([&] {
        // The curved original had its scale set to 1 and needs it back directly; its working copy
        // is simply dropped.
        if (m_curved)
            m_curved->setScale(m_savedScale);
        else
            RestoreScale();
    });
    // Closes whether or not the scale could be put back.
    QDialog::reject();
}

void CDesignEditTextDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QSize remembered = RememberedSize();
    if (remembered.isValid() && remembered != size()) {
        // Keeps the window centred where it was about to appear. With its centre at (500, 400) and
        // a remembered size of 600 by 300, the corner moves to (200, 250).
        const QPoint centre = geometry().center();
        resize(remembered);
        move(centre - QPoint(width() / 2, height() / 2));
    }
}

void CDesignEditTextDlg::done(int result) {
    // Taken at closing rather than from resize events: a size grip without a
    // window manager's help resizes the window itself, which Qt reports as
    // the program's own resize.
    if (isVisible())
        RememberedSize() = size();
    // Called last because it hides the window, after which the visibility test above would fail.
    // QDialog's accept and reject both end up here, so OK and Cancel each remember the size.
    QDialog::done(result);
}

bool RunEditTextDialog(QWidget* parent, const std::shared_ptr<pmvImage::Text>& text,
                       const std::shared_ptr<pmvImage::CurvedText>& curved, int features) {
    CDesignEditTextDlg dialog(parent);
    // Curved text takes precedence if both objects are given; with neither, the dialog is not
    // shown and the result is the same false as for Cancel.
    if (curved)
        dialog.SetCurvedText(curved, features);
    else if (text)
        dialog.SetText(text, features);
    else
        return false;
    return RunModalDialog(dialog) == QDialog::Accepted;
}
