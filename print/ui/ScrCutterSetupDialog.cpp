/*
 * Builds the setup form in code, fills it from the process-wide SCR settings and writes it back
 * once every check has passed. The constructor copies the settings into the fields; accept() reads
 * the three batch numbers through ReadNumber and then tests them against the limits and each
 * other. The first failure goes to Refuse, which leaves the dialog open and the settings as they
 * were. RegisterScrCutterSetup hands the print code a runner that opens the dialog, so that code
 * needs no knowledge of this class.
 */
#include "print/ui/ScrCutterSetupDialog.h"

#include "base/errors/ErrorReport.h"
#include "base/ui/BrowseForFolder.h"
#include "base/ui/ModalDialog.h"
#include "print/backends/ScrCutter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The validator only restrains typing: an empty field passes it and setText() goes round it, so
// ReadNumber still has to parse the text.
QLineEdit* NumberEdit(QWidget* parent, const QString& name, bool digitsOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// Made without a parent: the layout it is added to gives it one. The buddy is what lets the
// label's & shortcut move the focus to the field.
QLabel* LabelFor(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

ScrCutterSetupDialog::ScrCutterSetupDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("SCR Cutter Setup"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("path"));
    auto* browse = new QPushButton(QStringLiteral("&Browse"), this);
    browse->setObjectName(QStringLiteral("browse"));
    // Push buttons in a dialog are auto-default, so without this Enter could open the folder
    // browser instead of pressing OK.
    browse->setAutoDefault(false);
    m_from = NumberEdit(this, QStringLiteral("batchFrom"), true);
    m_to = NumberEdit(this, QStringLiteral("batchTo"), true);
    m_next = NumberEdit(this, QStringLiteral("batchNext"), false);
    m_otherSide = new QCheckBox(QStringLiteral("Print barcode on opposite side"), this);
    m_otherSide->setObjectName(QStringLiteral("otherSide"));

    auto* grid = new QGridLayout;
    grid->addWidget(LabelFor(QStringLiteral("TXT file &path:"), m_path), 0, 0);
    grid->addWidget(m_path, 0, 1, 1, 5);
    grid->addWidget(browse, 0, 6);
    grid->addWidget(LabelFor(QStringLiteral("Use batch numbers &from:"), m_from), 1, 0);
    grid->addWidget(m_from, 1, 1);
    grid->addWidget(LabelFor(QStringLiteral("&to:"), m_to), 1, 2);
    grid->addWidget(m_to, 1, 3);
    grid->addWidget(LabelFor(QStringLiteral("&next:"), m_next), 1, 4);
    grid->addWidget(m_next, 1, 5);
    grid->addWidget(m_otherSide, 2, 0, 1, 7);

    auto* envelope = new QGroupBox(QStringLiteral("Envelope text"), this);
    auto* lines = new QGridLayout(envelope);
    for (int i = 0; i < int(m_lines.size()); ++i) {
        m_lines[i] = new QLineEdit(envelope);
        // Names and shortcuts count from 1: index 0 becomes "line1" with the label "Line &1:".
        m_lines[i]->setObjectName(QStringLiteral("line%1").arg(i + 1));
        lines->addWidget(LabelFor(QStringLiteral("Line &%1:").arg(i + 1), m_lines[i]), i, 0);
        lines->addWidget(m_lines[i], i, 1);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(envelope);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ScrCutterSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ScrCutterSetupDialog::reject);
    connect(browse, &QPushButton::clicked, this, &ScrCutterSetupDialog::Browse);

    const ScrCutterSettings& settings = TheScrCutterSettings();
    m_path->setText(settings.Path);
    m_from->setText(QString::number(static_cast<unsigned>(settings.BatchFrom)));
    m_to->setText(QString::number(static_cast<unsigned>(settings.BatchTo)));
    m_next->setText(QString::number(static_cast<unsigned>(settings.BatchNext)));
    m_otherSide->setChecked(settings.OtherSide);
    // Runs over the dialog's own four edits, so the settings' Lines must hold at least as many
    // entries.
    for (int i = 0; i < int(m_lines.size()); ++i)
        m_lines[i]->setText(settings.Lines[i]);
}

void ScrCutterSetupDialog::Browse() {
    m_path->setText(BrowseForFolder(this, m_path->text(), QStringLiteral("Output path")));
}

// Focus and selection come after the message, so the user returns to the failing field and typing
// replaces its text.
void ScrCutterSetupDialog::Refuse(const QString& message, QLineEdit* edit) {
    ShowMessage(message);
    edit->setFocus();
    edit->selectAll();
}

// Parses a decimal number with blanks trimmed: " 40000 " gives 40000, while an empty field, "x",
// "-1" or a value beyond 32 bits is refused.
bool ScrCutterSetupDialog::ReadNumber(QLineEdit* edit, unsigned& value) {
    bool ok = false;
    value = edit->text().trimmed().toUInt(&ok);
    if (!ok)
        Refuse(QStringLiteral("Please enter a positive integer."), edit);
    return ok;
}

void ScrCutterSetupDialog::accept() {
    unsigned from = 0, to = 0, next = 0;
    // The || stops at the first field that fails, so only one message appears.
    if (!ReadNumber(m_from, from) || !ReadNumber(m_to, to) || !ReadNumber(m_next, next))
        return;
    // From has only a lower limit and to only an upper one; the order check below closes the gap,
    // so all three numbers end up within 32767 to 65530 and fit the int casts.
    if (from < kLowestFrom)
        return Refuse(QStringLiteral("Batch number 'from' must be >= %1").arg(kLowestFrom), m_from);
    if (to > kHighestTo)
        return Refuse(QStringLiteral("Batch number 'to' must be <= %1").arg(kHighestTo), m_to);
    // Equal ends pass: 40000 to 40000 is a range of one number, and next must then be 40000 too.
    if (to < from)
        return Refuse(QStringLiteral("Batch number 'from' must be < 'to'"), m_from);
    if (next < from || next > to)
        return Refuse(QStringLiteral("'next' batch number be between 'from' - 'to' range"), m_next);

    ScrCutterSettings& settings = TheScrCutterSettings();
    settings.Path = m_path->text();
    settings.BatchFrom = static_cast<int>(from);
    settings.BatchTo = static_cast<int>(to);
    settings.BatchNext = static_cast<int>(next);
    settings.OtherSide = m_otherSide->isChecked();
    for (int i = 0; i < int(m_lines.size()); ++i)
        settings.Lines[i] = m_lines[i]->text();
    // The base class closes the dialog with Accepted; an unqualified accept() would call this
    // method again.
    QDialog::accept();
}

void RegisterScrCutterSetup() {
    // Each run builds a new dialog, so it starts from the current settings and edits dropped by
    // Cancel do not come back.
    SetScrCutterSetupRunner([](QWidget* parent) {
        ScrCutterSetupDialog dialog(parent);
        return RunModalDialog(dialog) == QDialog::Accepted;
    });
}
