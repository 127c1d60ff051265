/*
 * Turns a multi-layout file into a design that picks one of its member layouts for a given set of
 * images. LoadMultiLayout reads the file and keeps its source. The first ChooseLayout call opens
 * the members through ReadHoleCounts, has ReadPageHoles describe the holes of their pages and
 * records the result in the chooser, which answers this call and later ones without opening the
 * members again.
 */
#include "templates/layouts/MultiLayoutDesign.h"

#include "base/PathUtils.h"
#include "base/options/Options.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/ParseList.h"
#include "platform/ComError.h"
#include "templates/DesignKinds.h"
#include "templates/DesignLoader.h"

#include <cmath>
#include <typeinfo>

namespace {

// Holes whose fill mode makes them the main hole.
enum MainFill : int { FillMainA = 3, FillMainB = 4 };
// "index" texts 1 to 1001 name hole positions 0 to 1000.
constexpr int kMaxHoleIndex = 1000;

// Rounds to a thousandth of an inch or a hundredth of a millimetre, so that noise in the last
// digits does not make a square hole upright: 3.4996 inches gives trunc(3499.6 + 0.5) / 1000 =
// 3.5. Values in other units pass unrounded.
double roundFor(double value, std::int32_t units) {
    const double factor = units == pmvImage::UnitsInch ? 1000 : units == pmvImage::UnitsMillimetre ? 100 : 0;
    if (factor == 0)
        return value;
    return std::trunc(value * factor + 0.5) / factor;
}

// Reads digits up to the first other character: "3a" gives 3, "abc" gives 0. The limit is tested
// before the multiplication, so the result cannot exceed 1000000009 and fits an int.
int leadingInt(const QString& text) {
    int value = 0;
    for (QChar c : text) {
        if (!c.isDigit() || value > 100000000)
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

// A property read as an integer; a value that is no number is a type mismatch.
int intValue(const Variant& value) {
    switch (value.vt) {
    case VT_I1:
        return value.cVal;
    case VT_UI1:
        return value.bVal;
    case VT_I2:
        return value.iVal;
    case VT_UI2:
        return value.uiVal;
    case VT_I4:
    case VT_INT:
        return value.intVal;
    case VT_UI4:
    case VT_UINT:
        return static_cast<int>(value.uintVal);
    case VT_BOOL:
        // Keeps COM's value for true, which is -1.
        return value.boolVal ? -1 : 0;
    case VT_R4:
        return static_cast<int>(std::lround(value.fltVal));
    case VT_R8:
        return static_cast<int>(std::lround(value.dblVal));
    case VT_BSTR: {
        bool ok = false;
        const int parsed = value.bstrVal.trimmed().toInt(&ok);
        if (ok)
            return parsed;
        break;
    }
    default:
        break;
    }
    throw ComError(DISP_E_TYPEMISMATCH);
}

} // namespace

CDesignMultiLayout::CDesignMultiLayout() {
    m_cutMarks.Reset(GetOptions().UseMetricUnits);
}

std::unique_ptr<CDesignMultiLayout> LoadMultiLayout(const DesignSource& source) {
    auto layout = std::make_unique<CDesignMultiLayout>();
    if (!layout->m_file.Load(source))
        return nullptr;
    // ReadHoleCounts builds the members' sources from this one later.
    layout->m_source = source;
    return layout;
}

PageHoles ReadPageHoles(const std::shared_ptr<pmvImage::IImage>& page) {
    const auto list = pmvImage::CreateParseList(page, pmvImage::Rect{0, 0, 1, 1});
    PageHoles holes;
    std::map<std::int32_t, std::int32_t> codeByIndex;
    std::int32_t next = 0;
    std::int32_t mainCode = HoleNone;
    for (int i = 0; i < list->count(); ++i) {
        const std::shared_ptr<pmvImage::ParseItem> item = list->item(i);
        if (!item)
            throw ComError(E_POINTER);
        const auto hole = std::dynamic_pointer_cast<pmvImage::Holder>(item->object());
        if (!hole)
            continue;
        QString role;
        if (const auto bound = std::dynamic_pointer_cast<pmvImage::LabeledHolder>(hole)) {
            QString source = bound->label();
            if (source.startsWith(QLatin1Char('@')))
                source.remove(0, 1);
            // A labelled holder counts only when its label is folder or family, with or without
            // the @, and is then the main hole. One labelled "@logo" enters neither the sequence
            // nor the counts.
            if (source.compare(QLatin1String("folder"), Qt::CaseInsensitive) != 0 &&
                source.compare(QLatin1String("family"), Qt::CaseInsensitive) != 0)
                continue;
            role = QStringLiteral("main");
        }
        const Variant fillValue = hole->namedValue(QStringLiteral("fill"));
        const int fill = fillValue.vt == VT_EMPTY ? 0 : intValue(fillValue);
        if (role.isEmpty()) {
            const Variant index = hole->namedValue(QStringLiteral("index"));
            if (index.vt == VT_BSTR)
                role = index.bstrVal;
            else if (index.vt != VT_EMPTY)
                role = QString::number(intValue(index));
        }
        // The hole's frame within the group that holds it.
        const std::shared_ptr<pmvImage::ParseItem>& parent = item->parent();
        const auto group = parent ? std::dynamic_pointer_cast<pmvImage::Composite>(parent->object()) : nullptr;
        if (!group || item->childIndex() < 0 || item->childIndex() >= group->childCount())
            throw ComError(E_POINTER);
        const pmvImage::TPmvFrame& frame = group->childAt(item->childIndex()).frame;
        const std::int32_t code =
                OrientationOf(roundFor(frame.width, frame.units), roundFor(frame.height, frame.units));
        if (role.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0 || fill == FillMainA || fill == FillMainB) {
            mainCode = code;
            // Under the main key the table holds the orientation code, not a count. A later main
            // hole replaces an earlier one.
            holes.counts[kMainHoleKey] = code;
            continue;
        }
        // Index "5" takes position 4; "0", "abc" and "1002" are out of range and are treated like
        // a missing index. next advances just for holes without a usable index, so holes with no
        // index, "5" and no index get positions 0, 4 and 1.
        std::int32_t position = next;
        if (!role.isEmpty()) {
            const int numbered = leadingInt(role) - 1;
            if (numbered >= 0 && numbered <= kMaxHoleIndex)
                position = numbered;
            else
                position = next++;
        } else {
            ++next;
        }
        // Two holes of one index are both counted, while the sequence keeps the later one's code.
        holes.counts[code] += 1;
        codeByIndex[position] = code;
    }
    holes.sequence = MakeHoleSequence(codeByIndex, mainCode);
    return holes;
}

void CDesignMultiLayout::ReadHoleCounts() {
    for (const QString& file : m_file.GetLayouts()) {
        const QString key = GetFileBaseName(file);
        const DesignSource source = MakeMemberSource(m_source, m_file.GetFolder(), file);
        std::unique_ptr<CDesignTemplate> member = OpenDesignTemplateFile(source, false, true);
        // An exact type test: a class derived from CDesignPackLayout is passed over too.
        if (!member || typeid(*member) != typeid(CDesignPackLayout))
            continue;
        const DesignImage page = member->GetImage(false);
        if (!page)
            continue;
        const PageHoles holes = ReadPageHoles(page);
        m_chooser.Record(key, holes.sequence, holes.counts);
    }
    // Set last, so that after an exception from a member the next ChooseLayout reads the members
    // again. It is set even when nothing was recorded, which spares a repeated reading.
    m_counted = true;
}

LayoutChoice CDesignMultiLayout::ChooseLayout(const std::vector<ImageSize>& images, ImageSize main) {
    if (!m_counted)
        ReadHoleCounts();
    return m_chooser.Choose(images, main);
}
