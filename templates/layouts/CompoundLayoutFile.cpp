/*
 * Keeps a compound layout in memory and turns it into XML text and back: header texts, a paper
 * record and an ordered list of member files, each with a cut flag. New gives the object a folder,
 * a name and a starting paper size, while Load fills it through ReadLayoutSource. The setters
 * raise the modified flag, the text and paper ones only when a value differs. Save needs the name
 * that New or Load stored; it writes the text from ToXml and then lowers the flag.
 */
#include "templates/layouts/CompoundLayoutFile.h"

#include "base/errors/Exception.h"
#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "base/TextUtils.h"
#include "templates/DesignHeader.h"
#include "templates/layouts/LayoutFileXml.h"
#include "templates/layouts/NewTemplateSizes.h"

#include <cerrno>
#include <cmath>
#include <limits>

namespace {

const QString kCompoundLayout = QStringLiteral("CompoundLayout");
const QString kDescription = QStringLiteral("Description");
const QString kKey = QStringLiteral("Key");
const QString kPriceCode = QStringLiteral("PriceCode");
const QString kSizeCode = QStringLiteral("SizeCode");
const QString kLimitCode = QStringLiteral("LimitCode");
const QString kDefaultItem = QStringLiteral("DefaultItem");
const QString kPaperSize = QStringLiteral("PaperSize");
const QString kOrientation = QStringLiteral("Orientation");
// Indexed by PaperUnits, so the order must follow that enum: inch at 0, mm at 1. Both
// ParsePaperSize and FormatPaperSize use it.
const QString kUnitNames[] = {QStringLiteral("inch"), QStringLiteral("mm")};
// Indexed by LayoutOrientation in the same way: LeftRight at 0, TopDown at 1.
const QString kOrientationNames[] = {QStringLiteral("LeftRight"), QStringLiteral("TopDown")};
constexpr float kDefaultPaperInches = 10.0f;

// Built on the first call and shared by later ones. The list holds the same eight attribute names
// that Load looks up in the header, so a new attribute has to be added here, in Load and in ToXml.
const LayoutXmlRules& rules() {
    static const LayoutXmlRules r{
            kCompoundLayout,
            {kDescription, kKey, kPriceCode, kSizeCode, kLimitCode, kDefaultItem, kPaperSize, kOrientation},
            true};
    return r;
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

int skipBlanks(const QString& text, int at) {
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// The leading space lets the results be joined directly after a tag name or after one another. The
// value goes through LayoutAttributeText because it stands inside single quotes.
QString attribute(const QString& name, const QString& value) {
    return QStringLiteral(" %1='%2'").arg(name, LayoutAttributeText(value));
}

// The number as the reader stores it: NaN when it is out of a double's range.
float readSize(const QString& number) {
    // A successful conversion does not reset errno, so an error left by earlier code would
    // otherwise be taken for a failure of this one.
    errno = 0;
    const double value = ParseDoubleWithSeparator(number.toLatin1(), ".");
    return errno == 0 ? static_cast<float>(value) : std::numeric_limits<float>::quiet_NaN();
}

} // namespace

bool ParsePaperSize(const QString& text, PaperRecord& record) {
    static const QString numberChars = QStringLiteral("+-0123456789dDeE");
    int at = skipBlanks(text, 0);
    const int start = at;
    // The number is cut out by its characters alone and its form is left to the conversion. This
    // works without a blank before the units because neither "inch" nor "mm" starts with one of
    // these characters: "10.00inch" splits into "10.00" and "inch".
    while (at < text.size() && numberChars.contains(text[at]))
        ++at;
    if (at < text.size() && text[at] == QLatin1Char('.')) {
        ++at;
        while (at < text.size() && numberChars.contains(text[at]))
            ++at;
    }
    if (at == start)
        return false;
    const float size = readSize(text.mid(start, at - start));
    // A size not above 0 (one a float holds as 0 included) is no size, and
    // one beyond a float's range would be written as "inf", which no reader
    // takes back: the record keeps the size it had.
    if (!IsPaperSizeValid(size))
        return false;
    // Stored before the units are looked at, so "12 xy" sets the size to 12, leaves the units
    // alone and returns false.
    record.size = size;
    at = skipBlanks(text, at);
    int end = at;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    const QString units = text.mid(at, end - at);
    // The whole word up to the next blank must match, in any letter case; text after that blank is
    // ignored.
    for (std::int32_t code : {PaperInch, PaperMillimetre}) {
        if (units.compare(kUnitNames[code], Qt::CaseInsensitive) == 0) {
            record.units = code;
            return true;
        }
    }
    return false;
}

QString FormatPaperSize(const PaperRecord& record) {
    const QString units = record.units == PaperMillimetre ? kUnitNames[PaperMillimetre] : kUnitNames[PaperInch];
    // QString::number is always the C locale.
    const QString fixed = QString::number(record.size, 'f', 2);
    if (readSize(fixed) == record.size)
        return fixed + units;
    // Tries one significant digit more each time until the text reads back as the same float. For
    // 8.125, two decimals lose the last digit and so do the first three tries; the fourth gives
    // "8.125". For 0.001, the fixed form is "0.00", and one digit is already enough.
    for (int digits = 1; digits <= std::numeric_limits<float>::max_digits10; ++digits) {
        const QString shortest = QString::number(record.size, 'g', digits);
        if (readSize(shortest) == record.size)
            return shortest + units;
    }
    // The float's exact value, which any reader takes back.
    return QString::number(record.size, 'g', std::numeric_limits<double>::max_digits10) + units;
}

// NaN fails the first comparison, so the value readSize gives for an out-of-range number is
// refused here too.
bool IsPaperSizeValid(float size) {
    return size > 0 && std::isfinite(size);
}

// Empties the texts and the list only; the paper record and the modified flag are not touched
// here.
void DesignCompoundLayoutFile::Clear() {
    for (QString* text :
         {&m_description, &m_key, &m_priceCode, &m_sizeCode, &m_limitCode, &m_defaultItem, &m_name, &m_folder})
        text->clear();
    m_layouts.clear();
}

// The object is cleared before the path is resolved, so it is already empty when a bad path raises
// the exception.
void DesignCompoundLayoutFile::New(const QString& path, bool metricUnits) {
    Clear();
    QString full = path;
    if (!MakeFullPath(full))
        throw CMyException(E_FAIL, "HRESULT_FROM_WIN32(GetLastError())", __FILE__, __LINE__);
    // The call puts the file name into m_name and leaves the folder in full, which is why m_folder
    // is taken from full only afterwards.
    SplitFileName(full, m_name);
    m_folder = full;
    const pmvImage::MeasuredSize size = GetNewTemplateSize(DesignKindPackLayout, metricUnits);
    // Starting from a fresh record also sets the orientation to left-right and the units to
    // inches, which the branch for other units below relies on: it sets just the size.
    m_paper = PaperRecord();
    if (size.units == pmvImage::UnitsInch || size.units == pmvImage::UnitsMillimetre) {
        m_paper.units = size.units == pmvImage::UnitsInch ? PaperInch : PaperMillimetre;
        m_paper.size = static_cast<float>(size.height);
    } else {
        m_paper.size = kDefaultPaperInches;
    }
}

bool DesignCompoundLayoutFile::Load(const DesignSource& source) {
    Clear();
    LayoutXmlContent content;
    QString folder;
    QString name;
    // The reader fills only these locals, so a failure leaves the file as
    // cleared above.
    if (!ReadLayoutSource(source, rules(), content, folder, name))
        return false;
    m_folder = folder;
    m_name = name;
    m_description = content.header.value(kDescription);
    m_key = content.header.value(kKey);
    m_priceCode = content.header.value(kPriceCode);
    m_sizeCode = content.header.value(kSizeCode);
    m_limitCode = content.header.value(kLimitCode);
    m_defaultItem = content.header.value(kDefaultItem);
    for (const LayoutXmlEntry& entry : content.layouts)
        m_layouts.append({entry.file, entry.cutAfter});
    // The result is not needed: a missing or wrong text leaves the record's size, units or both as
    // they were.
    ParsePaperSize(content.header.value(kPaperSize), m_paper);
    // Only the word before the first space counts, so "TopDown x" is read as "TopDown". An unknown
    // word matches neither name and leaves the orientation unchanged.
    const QString orientation = content.header.value(kOrientation).section(QLatin1Char(' '), 0, 0);
    for (std::int32_t code : {LayoutLeftRight, LayoutTopDown})
        if (orientation.compare(kOrientationNames[code], Qt::CaseInsensitive) == 0)
            m_paper.orientation = code;
    return true;
}

// Description and Key are written even when empty; the four attributes below are left out when
// they have no text, and Load then gets an empty string for them from the header.
QByteArray DesignCompoundLayoutFile::ToXml() const {
    QString text = QStringLiteral("<BrevamontDesign type='CompoundLayout'><CompoundLayout");
    text += attribute(kDescription, m_description) + attribute(kKey, m_key);
    // The pairs hold references to the constants and members, not copies, so the array must not
    // outlive this call.
    const std::pair<const QString&, const QString&> optional[] = {{kPriceCode, m_priceCode},
                                                                  {kSizeCode, m_sizeCode},
                                                                  {kLimitCode, m_limitCode},
                                                                  {kDefaultItem, m_defaultItem}};
    for (const auto& [name, value] : optional)
        if (!value.isEmpty())
            text += attribute(name, value);
    // An orientation code other than LayoutTopDown is written as LeftRight, so the file holds one
    // of the two names that Load knows.
    const QString orientation = m_paper.orientation == LayoutTopDown ? kOrientationNames[LayoutTopDown]
                                                                     : kOrientationNames[LayoutLeftRight];
    text += attribute(kPaperSize, FormatPaperSize(m_paper)) + attribute(kOrientation, orientation) + ">\n";
    for (const Layout& layout : m_layouts)
        // One arg() for both: a second call would replace a marker inside the file name.
        text += QStringLiteral("\t<Layout File='%1' CutAfter='%2'/>\n")
                        .arg(LayoutAttributeText(layout.file), QString::number(layout.cutAfter ? 1 : 0));
    text += QStringLiteral("</CompoundLayout></BrevamontDesign>");
    return text.toUtf8();
}

// The flag is lowered last: if the name is empty or the writing throws, the object still counts as
// modified and can be saved again.
void DesignCompoundLayoutFile::Save() {
    if (m_name.isEmpty())
        throw CMyException(kWin32InvalidName, "ERROR_INVALID_NAME", __FILE__, __LINE__);
    SaveLayoutText(CombinePath(m_folder, m_name), ToXml());
    m_modified = false;
}

// The six text setters go through here, so that setting the text a field already has does not mark
// the file as modified.
void DesignCompoundLayoutFile::setText(QString& field, const QString& text) {
    if (field == text)
        return;
    field = text;
    m_modified = true;
}

void DesignCompoundLayoutFile::SetDescription(const QString& text) {
    setText(m_description, text);
}
void DesignCompoundLayoutFile::SetKey(const QString& text) {
    setText(m_key, text);
}
void DesignCompoundLayoutFile::SetPriceCode(const QString& text) {
    setText(m_priceCode, text);
}
void DesignCompoundLayoutFile::SetSizeCode(const QString& text) {
    setText(m_sizeCode, text);
}
void DesignCompoundLayoutFile::SetLimitCode(const QString& text) {
    setText(m_limitCode, text);
}
void DesignCompoundLayoutFile::SetDefaultItem(const QString& text) {
    setText(m_defaultItem, text);
}

// A bad size does not stop the rest. With 10 inches stored, a record of 0 millimetres gives 10
// millimetres, sets the modified flag and returns false; the kept number is not converted to the
// new units.
bool DesignCompoundLayoutFile::SetPaperSize(const PaperRecord& paper) {
    const bool sizeTaken = IsPaperSizeValid(paper.size);
    PaperRecord taken = paper;
    if (!sizeTaken)
        taken.size = m_paper.size;
    if (!(m_paper == taken)) {
        m_paper = taken;
        m_modified = true;
    }
    return sizeTaken;
}

// False means a bad index. Setting the value already there returns true but does not raise the
// flag.
bool DesignCompoundLayoutFile::SetCutAfter(int index, bool cutAfter) {
    if (index < 0 || index >= m_layouts.size())
        return false;
    if (m_layouts[index].cutAfter != cutAfter) {
        m_layouts[index].cutAfter = cutAfter;
        m_modified = true;
    }
    return true;
}

// Replaces nothing: the entry at index and those after it move up by one. With three layouts,
// index 1 inserts before the second, while -1 or 5 appends and returns 3.
int DesignCompoundLayoutFile::SetLayout(int index, const QString& file, bool cutAfter) {
    const int position = index < 0 || index >= m_layouts.size() ? m_layouts.size() : index;
    m_layouts.insert(position, {file, cutAfter});
    m_modified = true;
    return position;
}

// Later entries move down by one, so indexes above this one are no longer valid for the same
// layouts.
bool DesignCompoundLayoutFile::RemoveLayout(int index) {
    if (index < 0 || index >= m_layouts.size())
        return false;
    m_layouts.remove(index);
    m_modified = true;
    return true;
}
