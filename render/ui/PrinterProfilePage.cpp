#include "render/ui/PrinterProfilePage.h"

#include "base/errors/ErrorReport.h"
#include "render/colour/ColordProfiles.h"
#include "render/colour/IccReader.h"
#include "render/PrintOutput.h"
#include "render/colour/ProfilePaths.h"
#include "render/ui/BrowseForColorProfile.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <new>
#include <stdexcept>

namespace {

// The device classes offered: printers, colour spaces, displays.
const std::vector<std::uint32_t> kOfferedClasses = {pmv::iccSignature("prtr"), pmv::iccSignature("spac"),
                                                    pmv::iccSignature("mntr")};
// The data colour space of the outputs that write RGB pictures.
const std::vector<std::uint32_t> kRgbSpace = {pmv::iccSignature("RGB ")};
// The list shows this many entries at a time and scrolls for the others.
constexpr int kVisibleEntries = 15;
// The list's own width, in characters; its entries may be wider.
constexpr int kListCharacters = 40;

bool IsSeparator(const PrinterProfileEntry& entry) {
    return entry.name.isEmpty() && entry.desc.isEmpty();
}

bool IsLoadLine(const PrinterProfileEntry& entry) {
    return entry.name.isEmpty() && !entry.desc.isEmpty();
}

// A label that shortens its text to its width.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), m_mode(mode) {
        setMinimumWidth(1);
        setTextFormat(Qt::PlainText);
    }
    void setFullText(const QString& text) {
        m_full = text;
        setToolTip(text);
        refit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        refit();
    }

private:
    void refit() { setText(fontMetrics().elidedText(m_full, m_mode, std::max(1, width()))); }
    Qt::TextElideMode m_mode;
    QString m_full;
};

ElidedLabel* Elided(QLabel* label) {
    return static_cast<ElidedLabel*>(label);
}

// Bitmap files and PDF files hold RGB pictures: a profile for them must
// take RGB data.
bool WritesRgbPictures(int outputType) {
    return outputType == kOutputBitmapFiles || outputType == kOutputPdf;
}

} // namespace

CColorManagementPrinterPpg::CColorManagementPrinterPpg(QWidget* parent)
    : QWidget(parent), m_heading(new QLabel(this)), m_explanation(new QLabel(this)), m_list(new QComboBox(this)),
      m_path(new ElidedLabel(Qt::ElideMiddle, this)), m_rights(new ElidedLabel(Qt::ElideRight, this)) {
    m_explanation->setWordWrap(true);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* heading = new QHBoxLayout;
    heading->addWidget(m_heading);
    heading->addWidget(line, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(m_explanation);
    // However many profiles are installed, the list fits the window.
    m_list->setMaxVisibleItems(kVisibleEntries);
    m_list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_list->setMinimumContentsLength(kListCharacters);
    layout->addWidget(m_list);
    layout->addWidget(m_path);
    layout->addWidget(m_rights);
    layout->addStretch();
    connect(m_list, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CColorManagementPrinterPpg::OnSelectionChanged);
}

void CColorManagementPrinterPpg::SetOutput(int outputType, const QString& outputName, const QString& currentProfile) {
    m_outputType = outputType;
    m_outputName = outputName;
    m_profile = currentProfile;
}

bool CColorManagementPrinterPpg::Initialise() {
    m_entries.clear();
    m_current = -1;
    m_list->clear();
    QString heading;
    switch (m_outputType) {
    case kOutputPrinter:
    case kOutputBitmapDump:
        heading = tr("Printing to %1").arg(m_outputName);
        m_explanation->setText(tr("Select the color profile to use for output to the selected printer."));
        break;
    case kOutputPrintJobFile:
        heading = tr("Printing to a Brevamont Print Job file");
        m_explanation->setText(
                tr("For output to a Brevamont Print Job file, a color profile is used for proofing purposes. "
                   "However, note that this profile is not stored in the job file; the onscreen display will only "
                   "reflect accurate output if the same profile is selected in Vaskerel."));
        break;
    case kOutputBitmapFiles:
        heading = tr("Printing to bitmap file");
        m_explanation->setText(tr("Select the color profile to use for output to bitmap files."));
        break;
    default:
        break;
    }
    m_heading->setText(heading.isEmpty() ? heading : heading + QStringLiteral("  "));
    return FillList(m_profile);
}

int CColorManagementPrinterPpg::InsertEntry(int position, const PrinterProfileEntry& entry) {
    try {
        const int index = position >= 0 && position < int(m_entries.size()) ? position : int(m_entries.size());
        m_entries.insert(m_entries.begin() + index, entry);
        const bool restoring = m_restoring;
        m_restoring = true; // inserting moves the selection; that is no choice
        if (IsSeparator(entry)) {
            m_list->insertSeparator(index);
        } else {
            m_list->insertItem(index, QString());
            m_list->setItemData(index, entry.name, Qt::ToolTipRole);
            ShowEntryTexts();
        }
        m_restoring = restoring;
        if (m_current >= index)
            ++m_current;
        return index;
    } catch (const std::bad_alloc&) {
        return kProfileOutOfMemory;
    } catch (const std::length_error&) {
        return kProfileTooMany;
    }
}

// An entry shows its description, or its name when it has none. Entries
// whose descriptions are the same (one profile installed twice, or several
// profiles that all call themselves "sRGB") add their names to be told
// apart.
void CColorManagementPrinterPpg::ShowEntryTexts() {
    QHash<QString, int> descriptions;
    for (const PrinterProfileEntry& entry : m_entries) {
        if (!entry.name.isEmpty() && !entry.desc.isEmpty())
            ++descriptions[entry.desc];
    }
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const PrinterProfileEntry& entry = m_entries[std::size_t(i)];
        if (IsSeparator(entry))
            continue;
        QString text = entry.desc.isEmpty() ? entry.name : entry.desc;
        if (descriptions.value(entry.desc) > 1)
            text += QStringLiteral(" (%1)").arg(entry.name);
        if (m_list->itemText(i) != text)
            m_list->setItemText(i, text);
    }
}

int CColorManagementPrinterPpg::AddProfile(int position, const QString& name, bool anyClass, bool keepOnError) {
    QString path = name;
    MakeColorDirAbsolute(path);
    return AddProfileFile(position, name, path, anyClass, keepOnError);
}

int CColorManagementPrinterPpg::AddProfileFile(int position, const QString& name, const QString& path, bool anyClass,
                                               bool keepOnError) {
    PrinterProfileEntry entry;
    entry.name = name;

    pmv::iccFileReader file;
    pmv::iccReadDesc texts =
            anyClass || keepOnError
                    ? pmv::iccReadDesc()
                    : pmv::iccReadDesc(kOfferedClasses,
                                       WritesRgbPictures(m_outputType) ? kRgbSpace : std::vector<std::uint32_t>());
    const bool opened = !path.isEmpty() && file.Open(path);
    const int read = opened ? pmv::iccReadProfile(file, texts) : pmv::kIccReadError;
    if (read >= 0) {
        const bool refused = read == pmv::kIccStopped && texts.desc.isEmpty() && texts.cprt.isEmpty() &&
                             texts.dmnd.isEmpty() && texts.dmdd.isEmpty();
        if (refused && !keepOnError)
            return kProfileWrongClass;
        entry.desc = texts.desc;
        entry.dmnd = texts.dmnd;
        entry.dmdd = texts.dmdd;
        entry.cprt = texts.cprt;
    } else if (!keepOnError) {
        return read == pmv::kIccNotAProfile || read == pmv::kIccMalformed ? kProfileNotIcc : kProfileNotAccessible;
    }
    return InsertEntry(position, entry);
}

bool CColorManagementPrinterPpg::FillList(const QString& currentProfile) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The files are known: no name is looked up again in the colour folders.
    QVector<ColorProfileFile> files;
    if (m_outputType == kOutputPrinter) {
        for (const QString& path : PrinterProfilesFromColord(m_outputName)) {
            QString relative = path;
            MakeColorDirRelative(relative);
            files.append({relative, path});
        }
    } else {
        files = EnumColorProfileFiles();
    }
    int added = 0;
    for (const ColorProfileFile& file : files) {
        if (AddProfileFile(-1, file.name, file.path, false, false) >= 0)
            ++added;
    }
    bool made = true;
    if (added > 0)
        made = InsertEntry(-1, PrinterProfileEntry()) >= 0;
    PrinterProfileEntry load;
    load.desc = tr("Load...");
    made = made && InsertEntry(-1, load) >= 0;
    QGuiApplication::restoreOverrideCursor();
    if (!made)
        return false;
    SelectProfile(currentProfile, true, true);
    if (m_current < 0) {
        const bool restoring = m_restoring;
        m_restoring = true;
        m_list->setCurrentIndex(-1);
        m_restoring = restoring;
        ShowCurrent();
    }
    return true;
}

int CColorManagementPrinterPpg::SelectProfile(const QString& name, bool anyClass, bool keepOnError) {
    if (name.isEmpty())
        return kProfileNoName;
    QString relative = name;
    MakeColorDirRelative(relative);
    int found = -1;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const QString& entryName = m_entries[i].name;
        if (!entryName.isEmpty() && entryName.size() == relative.size() &&
            entryName.compare(relative, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        found = AddProfile(int(m_entries.size()) - 1, relative, anyClass, keepOnError);
        if (found < 0)
            return found;
    }
    m_current = found;
    const bool restoring = m_restoring;
    m_restoring = true;
    m_list->setCurrentIndex(found);
    m_restoring = restoring;
    ShowCurrent();
    return found;
}

QString CColorManagementPrinterPpg::ChosenProfile() const {
    return m_current >= 0 && m_current < int(m_entries.size()) ? m_entries[m_current].name : QString();
}

void CColorManagementPrinterPpg::ShowCurrent() {
    const bool valid = m_current >= 0 && m_current < int(m_entries.size());
    QString path = valid ? m_entries[m_current].name : QString();
    if (!path.isEmpty())
        MakeColorDirAbsolute(path);
    Elided(m_path)->setFullText(path);
    Elided(m_rights)->setFullText(valid ? m_entries[m_current].cprt : QString());
}

void CColorManagementPrinterPpg::Restore(int index) {
    m_restoring = true;
    m_list->setCurrentIndex(index);
    m_restoring = false;
    m_current = index;
    ShowCurrent();
}

void CColorManagementPrinterPpg::OnSelectionChanged(int index) {
    if (m_restoring)
        return;
    const int previous = m_current;
    if (index < 0 || index >= int(m_entries.size())) {
        m_current = -1;
        ShowCurrent();
        return;
    }
    // Separators are passed over in the direction of the move.
    const int step = index > previous ? 1 : -1;
    while (index >= 0 && index < int(m_entries.size()) && IsSeparator(m_entries[index]))
        index += step;
    if (index < 0 || index >= int(m_entries.size())) {
        Restore(previous);
        return;
    }
    if (IsLoadLine(m_entries[index])) {
        QString chosen = previous >= 0 ? m_entries[previous].name : QString();
        if (!BrowseForColorProfile(chosen, this)) {
            Restore(previous);
            return;
        }
        m_restoring = true;
        const int result = SelectProfile(chosen, true, false);
        m_restoring = false;
        if (result < 0) {
            QApplication::beep();
            ShowMessage(result == kProfileNotIcc ? tr("Sorry, that is not a valid ICC color profile.")
                                                 : tr("Sorry, a problem occured accessing that file."),
                        ReportIcon::Warning);
            Restore(previous);
        }
        return;
    }
    if (index != m_list->currentIndex()) {
        Restore(index);
        return;
    }
    m_current = index;
    ShowCurrent();
}
