#include "templates/layouts/CompoundLayoutDesign.h"

#include "base/errors/Exception.h"
#include "imaging/Geometry.h"
#include "imaging/design/Holders.h"
#include "platform/ComError.h"
#include "templates/DesignErrors.h"
#include "templates/DesignKinds.h"
#include "templates/DesignLoader.h"

#include <typeinfo>

namespace {

// Outline kinds: one frame, or a list of frames.
enum OutlineKind : std::int32_t { OutlineNone = 0, OutlineFrame = 1, OutlineFrames = 2 };
constexpr double kQuarterTurn = 0.25;
constexpr double kThreeQuarterTurns = 0.75;

} // namespace

std::unique_ptr<CDesignCompoundLayout> LoadCompoundLayout(const DesignSource& source) {
    auto layout = std::make_unique<CDesignCompoundLayout>();
    if (!layout->m_file.Load(source))
        return nullptr;
    layout->m_source = source;
    return layout;
}

QStringList CDesignCompoundLayout::GetMemberNames() const {
    QStringList names;
    for (const DesignCompoundLayoutFile::Layout& entry : m_file.GetLayouts())
        names.append(m_file.GetFolder() + entry.file);
    return names;
}

const CCutMarks& CDesignCompoundLayout::GetCutMarks() {
    arrangeIfNeeded();
    return m_cutMarks;
}

pmvImage::MeasuredSize CDesignCompoundLayout::SheetSize() {
    arrangeIfNeeded();
    pmvImage::MeasuredSize size;
    size.units = m_units;
    const bool leftRight = m_file.GetPaperSize().orientation != LayoutTopDown;
    size.width = leftRight ? m_along : m_across;
    size.height = leftRight ? m_across : m_along;
    return size;
}

void CDesignCompoundLayout::arrangeIfNeeded() {
    if (!m_arranged)
        Arrange();
}

void CDesignCompoundLayout::Arrange() {
    m_arranged = false;
    m_members.clear();
    const std::int32_t units = SheetUnitsOf(m_file.GetPaperSize());
    std::vector<CompoundMemberInput> inputs;
    std::vector<CompoundMember> members;
    for (const DesignCompoundLayoutFile::Layout& entry : m_file.GetLayouts()) {
        const DesignSource source = MakeMemberSource(m_source, m_file.GetFolder(), entry.file);
        std::shared_ptr<CDesign> design = OpenDesignTemplateFile(source, false, true);
        if (!design || typeid(*design) != typeid(CDesignPackLayout))
            throw CMyException(E_FILE_INVALID,
                               QStringLiteral("The compound layout's member %1 is not a pack layout.").arg(entry.file));
        const DesignImage image = design->GetImage(false);
        if (!image)
            throw ComError(E_POINTER);
        const pmvImage::MeasuredSize page = image->size();
        CompoundMember member;
        member.design = design;
        member.size.units = units;
        member.size.width = pmvImage::ConvertUnits(page.width, page.units, units);
        member.size.height = pmvImage::ConvertUnits(page.height, page.units, units);
        member.size.rotation = page.rotation;
        CompoundMemberInput input;
        input.file = entry.file;
        input.cutAfter = entry.cutAfter;
        input.width = member.size.width;
        input.height = member.size.height;
        input.marks = design->GetCutMarks();
        inputs.push_back(input);
        members.push_back(member);
    }
    const CompoundArrangement sheet = ArrangeCompoundLayout(m_file.GetPaperSize(), inputs);
    for (std::size_t i = 0; i < members.size(); ++i) {
        members[i].start = sheet.members[i].start;
        members[i].turned = sheet.members[i].turned;
    }
    m_members = std::move(members);
    m_cutMarks = sheet.cutMarks;
    m_units = sheet.units;
    m_across = sheet.across;
    m_along = sheet.along;
    m_arranged = true;
}

pmvImage::ClipRecord MapItemOutline(const pmvImage::ClipRecord& outline, const pmvImage::MeasuredSize& page,
                                    const pmvImage::TPmvFrame& target) {
    pmvImage::ClipRecord mapped = outline;
    if (outline.kind == OutlineFrame) {
        mapped.frame = pmvImage::MapItemFrame(outline.frame, page, target);
    } else if (outline.kind == OutlineFrames) {
        const int count = std::min<int>(outline.count, int(std::size(outline.frames)));
        for (int i = 0; i < count; ++i)
            mapped.frames[i] = pmvImage::MapItemFrame(outline.frames[i], page, target);
    } else {
        mapped = pmvImage::ClipRecord();
    }
    return mapped;
}

DesignImage CDesignCompoundLayout::GetImage(bool editable) {
    arrangeIfNeeded();
    DesignImage sheet = pmvImage::Composite::make();
    const pmvImage::MeasuredSize sheetSize = SheetSize();
    sheet->setSize(sheetSize);
    const bool leftRight = m_file.GetPaperSize().orientation != LayoutTopDown;
    int n = 0;
    for (const CompoundMember& member : m_members) {
        const double w = member.size.width;
        const double h = member.size.height;
        const double rotation = (leftRight == member.turned) ? kQuarterTurn : 0.0;
        const double along = member.start + (member.turned ? h : w) / 2;
        const double across = m_across / 2;
        const pmvImage::TPmvFrame target = pmvImage::TPmvFrame::Make(m_units, leftRight ? along : across,
                                                                     leftRight ? across : along, w, h, rotation);
        const DesignImage page = member.design->GetImage(editable);
        if (!page)
            throw ComError(E_POINTER);
        if (member.size.rotation != 0)
            throw pmvImage::IllegalMappingParameter();
        const pmvImage::MeasuredSize pageSize = page->size();
        // Only the page's own items are copied; what they hold comes along.
        for (int i = 0; i < page->childCount(); ++i) {
            const pmvImage::CompositeChild& child = page->childAt(i);
            pmvImage::TPmvFrame frame = pmvImage::MapItemFrame(child.frame, pageSize, target);
            const bool dataBound = std::dynamic_pointer_cast<pmvImage::LabeledHolder>(child.object) != nullptr;
            // Plain content keeps its upright orientation in a turned member.
            if (!dataBound && frame.width != frame.height && rotation != 0) {
                std::swap(frame.width, frame.height);
                frame.rotation += kThreeQuarterTurns;
                if (frame.rotation >= 1)
                    frame.rotation -= 1;
            }
            sheet->insertChild(n++, child.name, frame, MapItemOutline(child.placement, pageSize, target), child.object);
        }
    }
    return sheet;
}
