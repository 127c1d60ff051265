/*
 * Turns a number of rows into a list of decorated labels, and moves the settings behind them
 * between a struct and a holder's named properties. BuildRowNames lays out the list from one copy
 * of the settings, asks GetRowLabel for the labels that have no fixed text and decorates the
 * finished list in a last pass. Both take their settings through the virtual GetSettings, so the
 * same code serves either source of settings. Reader and Writer are visitors run over one field
 * list, which keeps the stored names equal in both directions.
 */
#include "pages/RowNames.h"

#include "imaging/design/Image.h"
#include "platform/VariantChange.h"

#include <array>
#include <limits>

namespace {

const std::array<const char*, 19> kWords = {
        "One",    "Two",    "Three",    "Four",     "Five",    "Six",     "Seven",     "Eight",    "Nine",    "Ten",
        "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const std::array<const char*, 20> kOrdinals = {"First",     "Second",      "Third",      "Fourth",     "Fifth",
                                               "Sixth",     "Seventh",     "Eighth",     "Ninth",      "Tenth",
                                               "Eleventh",  "Twelfth",     "Thirteenth", "Fourteenth", "Fifteenth",
                                               "Sixteenth", "Seventeenth", "Eighteenth", "Nineteenth", "Twentieth"};

// The visitor of the fifteen settings in their stored order.
template <class Visit>
void EachSetting(RowNamesSettings& s, Visit&& visit) {
    visit("On", s.On);
    visit("Naming", s.Naming);
    visit("Order", s.Order);
    visit("BackNameOn", s.BackNameOn);
    visit("BackName", s.BackName);
    visit("FrontNameOn", s.FrontNameOn);
    visit("FrontName", s.FrontName);
    visit("Override1On", s.Override1On);
    visit("Override1Single", s.Override1Single);
    visit("Override3On", s.Override3On);
    visit("Override3Middle", s.Override3Middle);
    visit("ReplaceRow", s.ReplaceRow);
    visit("Prepend", s.Prepend);
    visit("Append", s.Append);
    visit("Delimiter", s.Delimiter);
}

// Leaves the source as it is. A failed conversion is raised with its own HRESULT and ends the
// whole read of the settings.
Variant Converted(const Variant& value, VARTYPE type) {
    Variant converted;
    const HRESULT hr = VariantChangeType(&converted, &value, 0, type);
    if (FAILED(hr))
        throw ComError(hr);
    return converted;
}

struct Reader {
    pmvImage::IImage& holder;
    Variant Read(const char* name, VARTYPE type) {
        const Variant value = holder.namedValue(QString::fromLatin1(name));
        // An absent property passes through unconverted. Converted, it would become 0 or an empty
        // text and overwrite the field's default, such as the ": " of Delimiter.
        if (value.vt == VT_EMPTY || value.vt == type)
            return value;
        return Converted(value, type);
    }
    void operator()(const char* name, bool& field) {
        // Read as a number and compared with zero, so a stored 1 and a stored -1 both mean true.
        const Variant value = Read(name, VT_I2);
        if (value.vt != VT_EMPTY)
            field = value.iVal != 0;
    }
    void operator()(const char* name, int& field) {
        const Variant value = Read(name, VT_I2);
        if (value.vt != VT_EMPTY)
            field = value.iVal;
    }
    void operator()(const char* name, QString& field) {
        const Variant value = Read(name, VT_BSTR);
        if (value.vt != VT_EMPTY)
            field = value.bstrVal;
    }
};

struct Writer {
    pmvImage::IImage& holder;
    void operator()(const char* name, bool& field) {
        holder.setNamedValue(QString::fromLatin1(name), Variant::FromI2(field ? 1 : 0));
    }
    // A value must lie within -32768 to 32767 to read back unchanged.
    void operator()(const char* name, int& field) {
        // Carried in 16 bits, as the holder keeps it.
        holder.setNamedValue(QString::fromLatin1(name), Variant::FromI2(static_cast<std::int16_t>(field)));
    }
    void operator()(const char* name, QString& field) {
        holder.setNamedValue(QString::fromLatin1(name), Variant::FromBstr(field));
    }
};

} // namespace

// Compares field by field, so a new setting has to be added here as well as in EachSetting.
bool RowNamesSettings::operator==(const RowNamesSettings& o) const {
    return On == o.On && Naming == o.Naming && Order == o.Order && BackNameOn == o.BackNameOn &&
           BackName == o.BackName && FrontNameOn == o.FrontNameOn && FrontName == o.FrontName &&
           Override1On == o.Override1On && Override1Single == o.Override1Single && Override3On == o.Override3On &&
           Override3Middle == o.Override3Middle && ReplaceRow == o.ReplaceRow && Prepend == o.Prepend &&
           Append == o.Append && Delimiter == o.Delimiter;
}

RowNames::~RowNames() = default;

QString RowNames::GetRowLabel(int index) {
    // Widened before the addition, so the highest int index gives 2147483648 instead of
    // overflowing.
    const qint64 n = qint64(index) + 1;
    switch (GetSettings().Naming) {
    case RowNamingWord:
        return n >= 1 && n <= qint64(kWords.size())
                       ? QStringLiteral("Row %1").arg(QLatin1String(kWords[std::size_t(n - 1)]))
                       : QString();
    case RowNamingSuffix: {
        // Without the lower bound a negative n would give a negative digit and an index in front
        // of the suffix table.
        if (n < 1 || n > std::numeric_limits<int>::max())
            return QString();
        static const char* const suffixes[] = {"th", "st", "nd", "rd"};
        const int digit = int(n % 10);
        // Digits above 3 share slot 0 with the digit 0: row 14 has digit 4 and gives "14th Row",
        // row 3 gives "3rd Row".
        return QStringLiteral("%1%2 Row").arg(n).arg(QLatin1String(suffixes[digit <= 3 ? digit : 0]));
    }
    case RowNamingOrdinal:
        return n >= 1 && n <= qint64(kOrdinals.size())
                       ? QStringLiteral("%1 Row").arg(QLatin1String(kOrdinals[std::size_t(n - 1)]))
                       : QString();
    default:
        return QStringLiteral("Row %1").arg(n);
    }
}

QStringList RowNames::BuildRowNames(int count) {
    const RowNamesSettings s = GetSettings();
    QStringList labels;
    if (!s.On || count < 1)
        return labels;
    const bool fromFront = s.Order == kRowOrderFromFront;
    if (count == 1) {
        labels << (s.Override1On ? s.Override1Single : GetRowLabel(0));
    } else {
        // m is the index of the last row. With count 4 counted from the front, m is 3 and the
        // indexes run 3, 2, 1, 0, so the list goes from "Row 4" down to "Row 1".
        const int m = count - 1;
        labels << (s.BackNameOn ? s.BackName : GetRowLabel(fromFront ? m : 0));
        // The fixed middle text needs exactly three rows, where one label lies between back and
        // front; with two rows the loop below adds nothing.
        if (count == 3 && s.Override3On) {
            labels << s.Override3Middle;
        } else {
            for (int k = 1; k <= m - 1; ++k)
                labels << GetRowLabel(fromFront ? m - k : k);
        }
        labels << (s.FrontNameOn ? s.FrontName : GetRowLabel(fromFront ? 0 : m));
    }
    // Replacing comes first so that a "Row" inside the prepended or appended text survives. Fixed
    // texts and empty labels pass through here too, so an empty label can still end up as prefix
    // plus suffix.
    for (QString& label : labels) {
        if (!s.ReplaceRow.isEmpty())
            label.replace(QLatin1String("Row"), s.ReplaceRow, Qt::CaseSensitive);
        if (!s.Prepend.isEmpty())
            label.prepend(s.Prepend);
        if (!s.Append.isEmpty())
            label.append(s.Append);
    }
    return labels;
}

RowNamesSettings ImageRowNames::GetSettings() {
    if (!m_holder)
        throw ComError(E_POINTER);
    // The cache is set only after every field was read; a property that raises an error leaves it
    // empty and the next call reads again.
    if (!m_cache) {
        RowNamesSettings settings;
        EachSetting(settings, Reader{*m_holder});
        m_cache = settings;
    }
    return *m_cache;
}

void ImageRowNames::SetSettings(const RowNamesSettings& settings) {
    if (!m_holder)
        throw ComError(E_POINTER);
    // The visitors take their fields by non-const reference, hence the copy.
    RowNamesSettings written = settings;
    EachSetting(written, Writer{*m_holder});
    // Reached only when all properties were written. Without a cache nothing is kept here, and the
    // next GetSettings reads the holder.
    if (m_cache)
        m_cache = settings;
}
