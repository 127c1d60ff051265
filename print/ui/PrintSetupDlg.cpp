/*
 * Lets the operator set where print output goes and how it is laid out, and installs itself as the
 * print dialog's setup. Build creates the controls, then Load fills them from the CPrint
 * singleton; FillList merges the installed printers and the printer plug-ins into m_entries, which
 * the name list refers to by index. The output radio and the selected entry together give Kind(),
 * and every change of either refreshes the profile, the enabled controls and the file extension.
 * Choices are held in the controls, m_entries and the pending profiles until accept() writes them
 * to CPrint. Plug-in settings are the exception: OnProperties stores them as soon as their own
 * dialog succeeds.
 */
#include "print/ui/PrintSetupDlg.h"

#include "base/errors/ErrorReport.h"
#include "base/ui/ModalDialog.h"
#include "controls/lists/MenuList.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintToPdf.h"
#include "print/plugins/PrinterPlugin.h"
#include "print/ui/PrintBitmapSetupDlg.h"
#include "print/ui/PrintQuenvarDlg.h"
#include "render/colour/ColorManagementSettings.h"
#include "render/ui/PrinterProfilePage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shown in the profile field in place of a profile. It can't end up in the settings, because
// accept() saves the pending profiles and the entries, not the text of the field.
const QString kNotEnabled = QStringLiteral("Color Management is not enabled");
const QString kProfileRequired =
        QStringLiteral("Color management is currently enabled, which requires that a color profile be selected.");
const QString kCannotCreatePlugin = QStringLiteral("Cannot create printer plug-in.");
// The order is part of the stored setting: CPrint's Align is the position here plus one, so 1 is
// "centered" and 4 is "top/right". Reordering would change the meaning of alignments already
// saved, and kAlignCount must follow the number of entries.
const char* const kAlignments[] = {"centered",      "top/left",       "bottom/left",  "top/right",      "bottom/right",
                                   "left centered", "right centered", "top centered", "bottom centered"};
const char* const kDpiChoices[] = {"75", "100", "150", "200", "300", "600"};
constexpr int kAlignCount = 9;

// The extension a bitmap format writes; empty for the others.
QString ExtensionOfFormat(int format) {
    // OnBitmapSetup puts the result in the extension field, so a format without a case here leaves
    // that field empty for the operator to fill in.
    switch (format) {
    case 3:
        return QStringLiteral("tif");
    case 4:
        return QStringLiteral("tga");
    case 6:
        return QStringLiteral("bmp");
    case 10:
        return QStringLiteral("jpg");
    case 75:
        return QStringLiteral("png");
    default:
        return QString();
    }
}

// Gives both the label in the name list and its sort key, and for plug-ins also the device name
// handed to the colour page. A plug-in without a name goes by its progId, so that its row isn't
// blank.
QString EntryText(const CPrintSetupDlg::Entry& entry) {
    if (entry.kind == CPrintSetupDlg::kPrinterEntry)
        return entry.printer.GetName();
    return entry.plugin.name.isEmpty() ? entry.plugin.progId : entry.plugin.name;
}

// The printers' properties: Qt's page setup over a printer set from the
// queue's and our stored settings.
bool EditWithPageSetup(QWidget* parent, const PrinterQueueInfo& queue, PrinterDevMode& settings) {
    QPrinter printer(QPrinterInfo::printerInfo(queue.name), QPrinter::HighResolution);
    // A custom page has no dimensions of its own, so it is rebuilt from the stored millimetres;
    // for a standard page the id is enough.
    const QPageSize size =
            settings.pageSizeId == QPageSize::Custom
                    ? QPageSize(QSizeF(settings.pageWidthMm, settings.pageHeightMm), QPageSize::Millimeter)
                    : QPageSize(QPageSize::PageSizeId(settings.pageSizeId));
    // Stored values that make no valid page size are passed over, and the printer keeps the size
    // it came with.
    if (size.isValid())
        printer.setPageSize(size);
    printer.setPageOrientation(QPageLayout::Orientation(settings.orientation));
    printer.setDuplex(QPrinter::DuplexMode(settings.duplex));
    printer.setColorMode(QPrinter::ColorMode(settings.colorMode));
    QPageSetupDialog dialog(&printer, parent);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    // The dialog works on the printer object, so the result is read back from there, and only
    // after OK; on Cancel the caller's settings stay as they were.
    const QPageSize chosen = printer.pageLayout().pageSize();
    settings.pageSizeId = chosen.id();
    const QSizeF mm = chosen.size(QPageSize::Millimeter);
    // The millimetres are stored for standard sizes too, and don't depend on the orientation: A4
    // gives 210 by 297 in landscape as well.
    settings.pageWidthMm = mm.width();
    settings.pageHeightMm = mm.height();
    settings.orientation = printer.pageLayout().orientation();
    return true;
}

} // namespace

CPrintSetupDlg::CPrintSetupDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Print setup"));
    // Build must come first, since Load sets the controls it creates. Their signals are connected
    // by then, so Load's changes run the handlers too.
    Build();
    Load();
}

CPrintSetupDlg::~CPrintSetupDlg() = default;

void CPrintSetupDlg::Build() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildOutputGroup());

    auto* files = new QHBoxLayout;
    m_toFile = new QCheckBox(QStringLiteral("Print to &file"), this);
    m_individual = new QCheckBox(QStringLiteral("&Individual file for each page"), this);
    m_separate = new QCheckBox(QStringLiteral("S&eparate pages (don't batch)"), this);
    files->addWidget(m_toFile);
    files->addWidget(m_individual);
    files->addWidget(m_separate);
    layout->addLayout(files);

    // Radio buttons exclude each other among those with the same parent. The three size radios
    // therefore belong to this box and the four output radios to theirs; giving them all the
    // dialog as parent would make one group of seven.
    auto* paper = new QGroupBox(QStringLiteral("Paper"), this);
    auto* paperLayout = new QVBoxLayout(paper);
    m_defaultSize = new QRadioButton(QStringLiteral("Use &default size"), paper);
    m_bestSize = new QRadioButton(QStringLiteral("Pick the best from defined si&zes"), paper);
    m_cutToSize = new QRadioButton(QStringLiteral("Cut to &size"), paper);
    m_customOnly = new QCheckBox(QStringLiteral("Use custom paper sizes onl&y"), paper);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_defaultSize, m_bestSize, m_customOnly, m_cutToSize})
        paperLayout->addWidget(widget);
    layout->addWidget(paper);

    auto* form = new QFormLayout;
    m_align = new QComboBox(this);
    for (const char* align : kAlignments)
        m_align->addItem(QString::fromLatin1(align));
    form->addRow(QStringLiteral("&Align"), m_align);
    m_mirror = new QCheckBox(QStringLiteral("Mirror"), this);
    m_cutMarks = new QCheckBox(QStringLiteral("Honor cut &marks (if defined)"), this);
    form->addRow(m_mirror);
    form->addRow(m_cutMarks);
    m_backprint = new QLineEdit(this);
    m_backprint->setPlaceholderText(QStringLiteral("Use @page to include page description"));
    form->addRow(QStringLiteral("Backprint text"), m_backprint);
    auto* cutterRow = new QHBoxLayout;
    m_cutter = new QCheckBox(QStringLiteral("Output cutter information (SCR cutter)"), this);
    m_cutterSetup = new QPushButton(QStringLiteral("Setup"), this);
    cutterRow->addWidget(m_cutter);
    cutterRow->addWidget(m_cutterSetup);
    form->addRow(cutterRow);
    layout->addLayout(form);

    auto* naming = new QGroupBox(this);
    auto* namingLayout = new QFormLayout(naming);
    m_format = new QLabel(QStringLiteral("Format: prefix#(copies).ext"), naming);
    namingLayout->addRow(m_format);
    m_copies = new QCheckBox(QStringLiteral("Make copies of file for multiple copies"), naming);
    namingLayout->addRow(m_copies);
    m_prefix = new QLineEdit(naming);
    m_extension = new QLineEdit(naming);
    m_use = new CMenuList(naming);
    namingLayout->addRow(QStringLiteral("p&refix:"), m_prefix);
    namingLayout->addRow(QStringLiteral("e&xt:"), m_extension);
    namingLayout->addRow(QStringLiteral("for # use:"), m_use);
    layout->addWidget(naming);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPrintSetupDlg::reject);

    // Connected last because the connections need every control to exist; an earlier call would
    // pass null senders.
    ConnectControls();
}

QGroupBox* CPrintSetupDlg::BuildOutputGroup() {
    auto* output = new QGroupBox(QStringLiteral("Output"), this);
    auto* outputGrid = new QGridLayout(output);
    m_jobFile = new QRadioButton(QStringLiteral("Brevamont Print &Job file"), output);
    m_printer = new QRadioButton(QStringLiteral("&Printer"), output);
    m_bitmap = new QRadioButton(QStringLiteral("&Bitmap file"), output);
    m_pdf = new QRadioButton(QStringLiteral("&PDF file"), output);
    m_name = new QComboBox(output);
    m_name->setMinimumContentsLength(24);
    m_properties = new QPushButton(QStringLiteral("Pr&operties"), output);
    m_bitmapSetup = new QPushButton(QStringLiteral("Set&up"), output);
    m_dpi = new QComboBox(output);
    // Editable, so that other resolutions than the listed ones can be typed; accept() checks what
    // was entered.
    m_dpi->setEditable(true);
    for (const char* dpi : kDpiChoices)
        m_dpi->addItem(QString::fromLatin1(dpi));
    m_profile = new QLineEdit(output);
    m_profile->setReadOnly(true);
    m_profileButton = new QPushButton(QStringLiteral("..."), output);
    outputGrid->addWidget(m_jobFile, 0, 0);
    outputGrid->addWidget(m_printer, 1, 0);
    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), output);
    nameLabel->setBuddy(m_name);
    outputGrid->addWidget(nameLabel, 1, 1);
    outputGrid->addWidget(m_name, 1, 2);
    outputGrid->addWidget(m_properties, 1, 3);
    outputGrid->addWidget(m_bitmap, 2, 0);
    outputGrid->addWidget(m_bitmapSetup, 2, 3);
    outputGrid->addWidget(m_pdf, 3, 0);
    outputGrid->addWidget(new QLabel(QStringLiteral("DPI"), output), 3, 1);
    outputGrid->addWidget(m_dpi, 3, 2);
    auto* profileLabel = new QLabel(QStringLiteral("&Color Profile:"), output);
    profileLabel->setBuddy(m_profileButton);
    outputGrid->addWidget(profileLabel, 4, 0);
    outputGrid->addWidget(m_profile, 4, 1, 1, 2);
    outputGrid->addWidget(m_profileButton, 4, 3);
    return output;
}

void CPrintSetupDlg::ConnectControls() {
    // Choosing another radio sends toggled twice, once for the button going off and once for the
    // one going on. Acting on the second alone runs the refresh once per change.
    for (QRadioButton* radio : {m_jobFile, m_printer, m_bitmap, m_pdf})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                OnSelectionChanged();
        });
    connect(m_name, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPrintSetupDlg::OnSelectionChanged);
    for (QRadioButton* radio : {m_defaultSize, m_bestSize, m_cutToSize})
        connect(radio, &QRadioButton::toggled, this, &CPrintSetupDlg::EnableCustomOnly);
    // This and the next handler let the two file options exclude each other while still allowing
    // neither, which radio buttons would not. Unticking the other box runs its handler with false,
    // which unticks nothing further, so the two don't loop.
    connect(m_toFile, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_individual->setChecked(false);
        EnableFileControls();
    });
    connect(m_individual, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_toFile->setChecked(false);
        EnableFileControls();
    });
    connect(m_properties, &QPushButton::clicked, this, &CPrintSetupDlg::OnProperties);
    connect(m_bitmapSetup, &QPushButton::clicked, this, &CPrintSetupDlg::OnBitmapSetup);
    connect(m_profileButton, &QPushButton::clicked, this, &CPrintSetupDlg::OnProfile);
    connect(m_cutterSetup, &QPushButton::clicked, this, &CPrintSetupDlg::OnCutterSetup);
}

void CPrintSetupDlg::FillList() {
    const CPrint& settings = CPrint::Instance();
    const CPrinterSettings& current = settings.GetPrinter();
    const ComComponent& currentPlugin = settings.GetDumpPlugin();
    m_entries.clear();
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        Entry entry;
        // The printer in use enters the list with its stored settings instead of fresh ones, so
        // that its profile and properties show and OK doesn't reset them. Plug-ins below are
        // treated the same way, matched by class id.
        entry.printer = name == current.GetName() ? current : CPrinterSettings(name);
        m_entries.push_back(entry);
    }
    for (const ComComponent& plugin : ListPluginComponents()) {
        Entry entry;
        entry.kind = kPluginEntry;
        entry.plugin = plugin.classId == currentPlugin.classId ? currentPlugin : plugin;
        m_entries.push_back(entry);
    }
    // Sorting must be finished before the list is filled, because each row stores an index into
    // m_entries. Printers and plug-ins are mixed by name without regard to case; where names are
    // equal, the stable sort keeps printers ahead of plug-ins.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        return EntryText(a).compare(EntryText(b), Qt::CaseInsensitive) < 0;
    });
    // Clearing and filling the list would otherwise run OnSelectionChanged for rows that are not
    // yet the final choice.
    QSignalBlocker block(m_name);
    m_name->clear();
    int selected = -1;
    for (int index = 0; index < int(m_entries.size()); ++index) {
        const Entry& entry = m_entries[std::size_t(index)];
        m_name->addItem(EntryText(entry), index);
        // With a job file, bitmap or PDF output neither test on OutputType rules an entry out, so
        // the last used printer or plug-in is still found. The first match in sorted order wins.
        const bool isCurrent = entry.kind == kPrinterEntry
                                       ? settings.OutputType != kOutputBitmapDump && !current.GetName().isEmpty() &&
                                                 entry.printer.GetName() == current.GetName()
                                       : settings.OutputType != kOutputPrinter && !currentPlugin.classId.isNull() &&
                                                 entry.plugin.classId == currentPlugin.classId;
        if (isCurrent && selected < 0)
            selected = index;
    }
    // Stays at -1, no selection, when the stored printer or plug-in is no longer installed. The
    // operator then has to pick one, and OK with nothing picked leaves the stored one alone.
    m_name->setCurrentIndex(selected);
}

void CPrintSetupDlg::Load() {
    const CPrint& settings = CPrint::Instance();
    // The entry has to be there before setValue below can select it.
    m_use->AddItem(Variant::FromInt(kNameBySequence), QStringLiteral("Sequential number"));
    FillList();
    switch (settings.OutputType) {
    case kOutputPrintJobFile:
        m_jobFile->setChecked(true);
        break;
    case kOutputBitmapFiles:
        m_bitmap->setChecked(true);
        break;
    case kOutputPdf:
        m_pdf->setChecked(true);
        break;
    // Printers and plug-ins share this radio, since both are chosen from the name list; the
    // selected entry tells them apart.
    default:
        m_printer->setChecked(true);
        break;
    }
    // The pending profiles are loaded whether colour management is on or
    // not, so that OK never empties them.
    m_pendingJobFile = settings.IcmProfileWQD;
    m_pendingBitmap = settings.IcmProfileBitmap;
    m_pendingPdf = settings.IcmProfilePDF;
    m_colorManagement = ColorManagementSettings::Enabled();
    if (!m_colorManagement) {
        m_profile->setText(kNotEnabled);
        m_profile->setEnabled(false);
        m_profileButton->setEnabled(false);
    }

    m_dpi->setCurrentText(QString::number(settings.PDF_DPI));
    m_toFile->setChecked(settings.ToFile == kToOneFile);
    m_individual->setChecked(settings.ToFile == kToFilePerPage);
    m_separate->setChecked(settings.SendSeparatePages);
    (settings.PickBestSize == kBestDefinedSize ? m_bestSize
     : settings.PickBestSize == kCutToSize     ? m_cutToSize
                                               : m_defaultSize)
            ->setChecked(true);
    m_customOnly->setChecked(settings.UseCustomSizesOnly);
    // Turns the stored 1 to 9 into a list index: 4 selects index 3, "top/right", while 0 or 12
    // falls back to index 0, "centered".
    m_align->setCurrentIndex(settings.Align >= 1 && settings.Align <= kAlignCount ? settings.Align - 1 : 0);
    m_mirror->setChecked(settings.Mirror);
    m_cutMarks->setChecked(settings.CutMarksOn);
    m_backprint->setText(settings.BackprintText);
    m_cutter->setChecked(settings.PrintCutter);
    m_copies->setChecked(!settings.ToFileRerender && settings.ToFileCopies);
    m_prefix->setText(settings.FilenamePre);
    // The PDF radio, checked above, may show its own extension already.
    m_fileExtension = settings.FilenameExt;
    if (!m_extension->isReadOnly())
        m_extension->setText(settings.FilenameExt);
    m_use->setValue(settings.FilenameUse);

    // The radio set above already ran these through its signal, but before the profiles, the check
    // boxes and the colour management state were loaded. Running them again brings the controls in
    // line with the final values.
    RefreshProfile();
    EnableByKind();
    EnableFileControls();
    EnableCustomOnly();
    ShowExtension();
}

const CPrintSetupDlg::Entry* CPrintSetupDlg::Selected() const {
    // Without a current row the data is invalid and would convert to 0, the first entry, hence the
    // explicit -1. The pointer is into m_entries and holds until FillList rebuilds it.
    const int index = m_name->currentData().isValid() ? m_name->currentData().toInt() : -1;
    return index >= 0 && index < int(m_entries.size()) ? &m_entries[std::size_t(index)] : nullptr;
}

// Entry kinds and output kinds are returned through the same int, so their values must all differ.
// kNoSelection comes back only with the printer radio checked and nothing selected in the list.
int CPrintSetupDlg::Kind() const {
    if (m_jobFile->isChecked())
        return kJobFileKind;
    if (m_bitmap->isChecked())
        return kBitmapKind;
    if (m_pdf->isChecked())
        return kPdfKind;
    const Entry* entry = Selected();
    return entry ? entry->kind : kNoSelection;
}

// Returns the member itself, so that RefreshProfile can read it and OnProfile can write it. Null
// means the profile belongs to the selected entry, or that there is no selection.
QString* CPrintSetupDlg::PendingProfile() {
    switch (Kind()) {
    case kJobFileKind:
        return &m_pendingJobFile;
    case kBitmapKind:
        return &m_pendingBitmap;
    case kPdfKind:
        return &m_pendingPdf;
    default:
        return nullptr;
    }
}

void CPrintSetupDlg::RefreshProfile() {
    // Leaves the "not enabled" text that Load put in the field.
    if (!m_colorManagement)
        return;
    if (const QString* pending = PendingProfile()) {
        m_profile->setText(*pending);
        return;
    }
    const Entry* entry = Selected();
    if (!entry)
        m_profile->clear();
    else if (entry->kind == kPluginEntry)
        m_profile->setText(entry->plugin.GetStringProperty());
    else
        m_profile->setText(entry->printer.GetIcmProfile());
}

void CPrintSetupDlg::EnableByKind() {
    const int kind = Kind();
    const bool printerRadio = m_printer->isChecked();
    // Goes by the radio and not by the kind: with nothing selected the kind is kNoSelection, and
    // the list must still be open for a choice.
    m_name->setEnabled(printerRadio);
    m_properties->setEnabled(printerRadio && Selected());
    m_bitmapSetup->setEnabled(kind == kBitmapKind);
    m_dpi->setEnabled(kind == kPdfKind);
    const bool printer = kind == kPrinterEntry;
    // These apply to a real printer, so a plug-in disables them although it shares the printer
    // radio. Disabling keeps the ticks, and accept() saves them as they stand.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_defaultSize, m_bestSize, m_cutToSize, m_toFile, m_individual})
        widget->setEnabled(printer);
    EnableCustomOnly();
    m_cutMarks->setEnabled(kind != kJobFileKind);
    m_format->setEnabled(kind != kJobFileKind);
    m_mirror->setEnabled(kind != kJobFileKind);
    m_align->setEnabled(kind == kPrinterEntry || kind == kJobFileKind || kind == kPluginEntry);
}

void CPrintSetupDlg::EnableFileControls() {
    const int kind = Kind();
    const bool fileRadio = m_bitmap->isChecked() || m_pdf->isChecked();
    m_copies->setEnabled(m_printer->isChecked() || fileRadio);
    // File names matter when several files may be written: for bitmap and PDF output, and for a
    // printer when each page gets its own file. Printing to one file doesn't open these fields.
    const bool naming = fileRadio || (kind == kPrinterEntry && m_individual->isChecked());
    m_prefix->setEnabled(naming);
    m_extension->setEnabled(naming);
    m_use->setEnabled(naming);
    // Batching concerns pages sent to the printer itself, so either file option closes this box.
    m_separate->setEnabled(kind == kPrinterEntry && !m_toFile->isChecked() && !m_individual->isChecked());
}

void CPrintSetupDlg::EnableCustomOnly() {
    // Called from both the size radios and EnableByKind, as the answer depends on the size choice
    // and on the output kind.
    m_customOnly->setEnabled(Kind() == kPrinterEntry && m_bestSize->isChecked());
}

void CPrintSetupDlg::OnSelectionChanged() {
    RefreshProfile();
    EnableByKind();
    EnableFileControls();
    ShowExtension();
}

// PDF files always take their own extension: with the PDF radio the field
// shows it and cannot be changed, and the extension of bitmap files and of
// a printer's files waits aside until another radio is chosen.
void CPrintSetupDlg::ShowExtension() {
    const bool pdf = m_pdf->isChecked();
    // The read-only flag doubles as the record of which extension is showing. Without this return,
    // a second call with PDF chosen would put the PDF extension aside and lose the operator's own.
    if (pdf == m_extension->isReadOnly())
        return;
    if (pdf) {
        // Must be read before the field is overwritten. With "tif" in the field, choosing PDF sets
        // "tif" aside, and choosing the bitmap radio brings it back.
        m_fileExtension = m_extension->text();
        m_extension->setText(PdfFileExtension());
    } else {
        m_extension->setText(m_fileExtension);
    }
    m_extension->setReadOnly(pdf);
}

void CPrintSetupDlg::OnProperties() {
    const Entry* selected = Selected();
    if (!selected)
        return;
    // Selected() gives a const entry, so the same row is looked up again for changing; its index
    // was checked there. Changes stay in m_entries until OK.
    Entry& entry = m_entries[std::size_t(m_name->currentData().toInt())];
    if (entry.kind == kPrinterEntry) {
        if (entry.printer.ShowProperties(this)) {
            // The profile the print system gives the new settings applies.
            entry.printer.ClearIcmProfile();
            RefreshProfile();
        }
        return;
    }
    QString error;
    QObject* plugin = CreatePluginObject(entry.plugin, &error);
    if (!plugin) {
        ShowMessage(error.isEmpty() ? kCannotCreatePlugin : kCannotCreatePlugin + QLatin1Char('\n') + error,
                    ReportIcon::Warning);
        return;
    }
    // The stored values go into the plug-in before its dialog opens, so that it starts from them.
    // They are saved when ShowSettings reports success, and cancelling the print setup afterwards
    // doesn't take them back.
    ComComponent::LoadSettings(BmpDumpSection(), plugin);
    auto* settings = qobject_cast<PrinterPluginSettings*>(plugin);
    if (settings && SUCCEEDED(settings->ShowSettings(this)))
        ComComponent::SaveSettings(BmpDumpSection(), plugin);
}

void CPrintSetupDlg::OnBitmapSetup() {
    // The format is compared before and after, so that confirming the dialog without changing it
    // keeps an extension the operator typed. Going from 10 to 75 replaces the field's text with
    // "png".
    const int before = CPrint::Instance().BitmapFormat;
    if (!RunBitmapSetupDialog(this))
        return;
    const int after = CPrint::Instance().BitmapFormat;
    if (after != before)
        m_extension->setText(ExtensionOfFormat(after));
}

void CPrintSetupDlg::OnProfile() {
    const int kind = Kind();
    if (kind == kNoSelection)
        return;
    const Entry* entry = Selected();
    QString device;
    // Only these two kinds have a device name, and for them Kind() has already proved that entry
    // isn't null. For file outputs the name stays empty.
    if (kind == kPrinterEntry)
        device = entry->printer.GetName();
    else if (kind == kPluginEntry)
        device = EntryText(*entry);
    QDialog sheet(this);
    sheet.setWindowTitle(QStringLiteral("Color Management"));
    auto* layout = new QVBoxLayout(&sheet);
    auto* page = new CColorManagementPrinterPpg(&sheet);
    page->SetOutput(kind, device, m_profile->text());
    page->Initialise();
    layout->addWidget(page);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &sheet);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &sheet, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
    if (RunModalDialog(sheet) != QDialog::Accepted)
        return;
    // Read while the sheet still exists, since the page is its child and goes with it at the end
    // of this function.
    const QString profile = page->ChosenProfile();
    m_profile->setText(profile);
    if (QString* pending = PendingProfile()) {
        *pending = profile;
        return;
    }
    // Reached for a printer or plug-in only, the file kinds having returned above, so the row is
    // valid. The profile is kept with the entry and each device therefore has its own.
    Entry& chosen = m_entries[std::size_t(m_name->currentData().toInt())];
    if (chosen.kind == kPluginEntry)
        chosen.plugin.PutStringProperty(profile);
    else
        chosen.printer.SetIcmProfile(profile);
}

void CPrintSetupDlg::OnCutterSetup() {
    if (CCutter* cutter = CPrint::Instance().GetCutter())
        cutter->RunSetup(this);
}

void CPrintSetupDlg::accept() {
    // Checked before anything is written, so a refusal leaves CPrint untouched and the dialog
    // open. PDF output may go without a profile.
    if (!m_pdf->isChecked() && m_colorManagement && m_profile->text().isEmpty()) {
        ShowMessage(kProfileRequired, ReportIcon::Warning);
        return;
    }
    CPrint& settings = CPrint::Instance();
    const Entry* entry = Selected();
    if (m_jobFile->isChecked())
        settings.OutputType = kOutputPrintJobFile;
    else if (m_bitmap->isChecked())
        settings.OutputType = kOutputBitmapFiles;
    else if (m_pdf->isChecked())
        settings.OutputType = kOutputPdf;
    else if (entry)
        settings.OutputType = entry->kind == kPluginEntry ? kOutputBitmapDump : kOutputPrinter;
    // Done whichever radio is checked, so the printer chosen in the list is remembered even when
    // the output is a bitmap or PDF file. Setting one of printer and plug-in empties the other,
    // which leaves FillList a single candidate next time.
    if (entry) {
        if (entry->kind == kPluginEntry) {
            settings.SetDumpPlugin(entry->plugin);
            settings.SetPrinter(CPrinterSettings());
        } else {
            settings.SetPrinter(entry->printer);
            settings.SetDumpPlugin(ComComponent());
        }
    }
    settings.IcmProfileWQD = m_pendingJobFile;
    settings.IcmProfileBitmap = m_pendingBitmap;
    settings.IcmProfilePDF = m_pendingPdf;
    settings.PickBestSize = m_bestSize->isChecked()    ? kBestDefinedSize
                            : m_cutToSize->isChecked() ? kCutToSize
                                                       : kDriverDefaultSize;
    settings.UseCustomSizesOnly = m_customOnly->isChecked();
    settings.SendSeparatePages = m_separate->isChecked();
    const int align = m_align->currentIndex();
    // The reverse of Load: index 3 is stored as 4, and no selection as 1, "centered".
    settings.Align = align >= 0 && align < kAlignCount ? align + 1 : 1;
    settings.CutMarksOn = m_cutMarks->isChecked();
    settings.ToFile = m_toFile->isChecked() ? kToOneFile : m_individual->isChecked() ? kToFilePerPage : kToPrinter;
    settings.ToFileCopies = m_copies->isChecked();
    settings.FilenamePre = m_prefix->text();
    // With PDF the field shows the PDF extension, so the one set aside is saved; otherwise the
    // next bitmap run would write files with the wrong extension.
    settings.FilenameExt = m_pdf->isChecked() ? m_fileExtension : m_extension->text();
    const int use = m_use->value();
    // A value outside the known naming range becomes sequential numbering.
    settings.FilenameUse = use >= kNameByImageNumber && use <= kNameByTitle ? use : kNameBySequence;
    settings.Mirror = m_mirror->isChecked();
    settings.BackprintText = m_backprint->text();
    bool dpiOk = false;
    // Typed text is accepted if it is a positive whole number: " 300 " gives 300, while "abc", "0"
    // or "-5" keeps the previous resolution.
    const int dpi = m_dpi->currentText().trimmed().toInt(&dpiOk);
    if (dpiOk && dpi > 0)
        settings.PDF_DPI = dpi;
    settings.PrintCutter = m_cutter->isChecked();
    QDialog::accept();
    // Repaints the whole window the dialog was opened from, as what it shows may depend on the new
    // settings.
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr)
        window->update();
}

bool RunPrintSetupDialog(QWidget* parent) {
    CPrintSetupDlg dialog(parent);
    return RunModalDialog(dialog) == QDialog::Accepted;
}

// Has to run before the print dialog can offer "&Setup". The page setup editor for printer
// properties is registered along with it.
void InstallPrintSetupDialog() {
    SetPrintSetupRunner(&RunPrintSetupDialog);
    SetDevModeEditor(&EditWithPageSetup);
}
