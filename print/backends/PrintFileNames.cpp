// The texts of a page as the back-ends name it: description, caption,
// output file name and path, backprint text.
#include "base/options/Options.h"
#include "base/PathUtils.h"
#include "platform/Leftovers.h"
#include "document/TheDocument.h"
#include "document/fields/FieldExpander.h"
#include "print/BackprintInfoSource.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintTo.h"
#include "templates/layouts/CutMarks.h"

#include <algorithm>

// A version's own caption does not say which object it belongs to, so the owner's text follows in
// brackets while no version is chosen. An owner of no kind or with an empty key, or a page without
// a document, leaves the plain caption.
QString CPrintTo::GetPageDescription(PrintablePage* page) {
    QString description = page->GetCaption();
    if (page->HasVersions() && !page->IsVersionSelected()) {
        const ObjectRef owner = page->GetOwner();
        CTheDocument* document = DocumentOf(page);
        if (owner.kind != ObjectKindNone && !owner.key.isEmpty() && document)
            description += QStringLiteral(" [") + document->GetObjectText(owner) + QLatin1Char(']');
    }
    return description;
}

// Copies and position do not affect the caption. Sections count from 0 but show from 1, so section
// 0 reads as 1; a negative section adds nothing.
QString CPrintTo::GetPageCaption(PrintablePage* page, int /*copies*/, int /*position*/, int section) {
    QString caption = GetPageDescription(page);
    if (section >= 0)
        caption += QLatin1Char(' ') + GetOptions().PrintSectionChar + QString::number(section + 1);
    return caption;
}

namespace {

// A name's stem: the prefix, the name's part, the page's position (unless
// numbered) and section, the suffix. The part is data: path characters
// become "_", and a part that could climb out of the folder is dropped.
QString NameStem(const CPrint& settings, const QString& namePart, int position, int section) {
    QString name = settings.FilenamePre + MakeValidFileName(namePart);
    // A numbered name leaves the position out, so NumberTaken, which passes -1, builds the same
    // stem as MakeFileName does with the real position. Any change here must keep the two alike,
    // or the search for a free number would test names that are not the ones written.
    if (position != -1 && settings.FilenameUse != kNameBySequence)
        name += GetOptions().PrintIndexChar + QString::number(position + 1);
    if (section != -1)
        name += GetOptions().PrintSectionChar + QString::number(section + 1);
    return name + settings.FilenamePost;
}

// The stem with the count of its earlier uses in the run (none for 0), the
// copies and the extension.
QString NameOfStem(const CPrint& settings, QString stem, int uses, int copies) {
    // With stem "Cat", one earlier use, 2 copies and extension "jpg" the name becomes
    // "Cat#2(2).jpg"; the first use carries no "#".
    if (uses > 0)
        stem += QStringLiteral("#%1").arg(uses + 1);
    if (copies > 0)
        stem += QStringLiteral("(%1)").arg(copies);
    if (!settings.FilenameExt.isEmpty())
        stem += QLatin1Char('.') + settings.FilenameExt;
    return stem;
}

} // namespace

// Not a plain query: each call counts one more use of the stem and may claim a number for the
// page. A second call for the same file gives another name, so call it once per file and keep the
// result.
QString CPrintTo::MakeFileName(PrintablePage* page, int copies, int position, int section) {
    const CPrint& settings = CPrint::Instance();
    QString namePart;
    switch (settings.FilenameUse) {
    case kNameByImageNumber:
        namePart = page->GetImageNumber();
        break;
    case kNameByImageTag:
        namePart = page->GetImageTag();
        break;
    case kNameByDescription:
        namePart = GetPageDescription(page);
        break;
    case kNameByTitle:
        namePart = page->GetTitle();
        break;
    default:
        // Page files take a number none of whose names is in the folder.
        namePart = QString::number(WritesPageFiles() ? PageNumber(page, copies) : settings.FilenameNextNo);
        break;
    }
    const QString stem = NameStem(settings, namePart, position, section);
    // Uses are counted by the stem alone, so two pages of equal stem get different names even when
    // their copies differ.
    const int uses = m_fileNameUses.value(stem, 0);
    m_fileNameUses.insert(stem, uses + 1);
    return NameOfStem(settings, stem, uses, copies);
}

int CPrintTo::PageNumber(PrintablePage* page, int copies) {
    // All sections of a page share one number: the first name chooses it, and later calls under
    // the same ticket return it. A ticket of -1 means no page was begun, so nothing is reused.
    if (m_pageTicket >= 0 && m_numberedTicket == m_pageTicket)
        return m_pageNumber;
    CPrint& settings = CPrint::Instance();
    const QString folder = AddTrailingSeparator(settings.GetOutputPath());
    int number = settings.FilenameNextNo;
    // With 12 as the next number, and 12 and 13 taken, the page gets 14. The folder is tested for
    // the page's own names only when the run's number record already finds the number free.
    while (!m_numbers.Free(folder, settings.FilenamePre, number) || NumberTaken(folder, page, copies, number))
        ++number;
    m_numbers.Use(number);
    settings.FilenameNextNo = number; // the page's end moves it on
    m_numberedTicket = m_pageTicket;
    m_pageNumber = number;
    m_pageFiles.SetNumber(m_pageTicket, number);
    return number;
}

bool CPrintTo::NumberTaken(const QString& folder, PrintablePage* page, int copies, int number) {
    const CPrint& settings = CPrint::Instance();
    const QString part = QString::number(number);
    const int sections = PageSections(page);
    // No sections gives one pass with section -1, the whole page's name; three sections give
    // passes 0, 1 and 2.
    for (int section = sections > 0 ? 0 : -1; section < std::max(sections, 0); ++section) {
        // The use count is 0 because the names tested are those of a number's first use.
        const QString name = folder + NameOfStem(settings, NameStem(settings, part, -1, section), 0, copies);
        if (!NumbersCopies(copies)) {
            if (NameTaken(name))
                return true;
            continue;
        }
        for (int copy = 1; copy <= copies; ++copy)
            if (NameTaken(NumberedCopyPath(name, copy)))
                return true;
    }
    return false;
}

int CPrintTo::PageSections(PrintablePage* page) {
    const CCutMarks marks = page->GetCutMarks();
    // The answer 0, unlike 1, means that names carry no section at all.
    if (!CPrint::Instance().CutMarksOn || marks.IsEmpty())
        return 0;
    const pmvImage::MeasuredSize size = page->GetPageSize().ConvertUnits(pmvImage::UnitsInch);
    return marks.Format(pmvImage::UnitsInch, static_cast<float>(size.width), static_cast<float>(size.height)).size();
}

// Copy 2 of "out/A7.jpg" is "out/A7[2].jpg".
QString CPrintTo::NumberedCopyPath(const QString& path, int copy) {
    // The extension keeps its dot.
    return AddTrailingSeparator(GetFolderPart(path)) + GetFileBaseName(path) + QLatin1Char('[') +
           QString::number(copy) + QLatin1Char(']') + GetFileExtension(path);
}

QString CPrintTo::PassingName(const QString& path) {
    return leftovers::PassingNameBeside(path);
}

QString CPrintTo::MakeFilePath(PrintablePage* page, int copies, int position, int section) {
    return AddTrailingSeparator(CPrint::Instance().GetOutputPath()) + MakeFileName(page, copies, position, section);
}

QString CPrintTo::GetBackprintText(PrintablePage* page) {
    const QString& text = CPrint::Instance().BackprintText;
    if (text.isEmpty())
        return QString();
    CBackprintInfoSource source(*this, *page);
    return ExpandFields(source, text);
}
