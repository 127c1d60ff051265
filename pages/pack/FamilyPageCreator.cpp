/*
 * Turns a family and a multi-layout into the contents of one collage page. The constructor does
 * the work: it sorts the members, gathers their picture sizes, lets the layout catalog choose a
 * member layout, and puts the members in hole order. CreatePage then only looks up the chosen pack
 * and plate records and hands them over with the stored objects.
 */
#include "pages/pack/FamilyPageCreator.h"

#include "document/TheDocument.h"
#include "pages/pack/CollagePage.h"
#include "pages/pack/FamilyMemberOrder.h"
#include "templates/Designs.h"

#include <map>
#include <stdexcept>

namespace {

constexpr char kInvalidLayout[] = "Invalid family layout ID in CFamilyPageCreator()";

// An empty key gives a default size instead of being skipped, so the sizes stay in step with the
// members by index.
ImageSize PixelSize(CTheDocument& document, const QString& imageKey) {
    if (imageKey.isEmpty())
        return {};
    const QSize size = document.GetImageSize(imageKey, false);
    return {size.width(), size.height()};
}

} // namespace

CFamilyPageCreator::CFamilyPageCreator(CTheDocument* document, const QString& familyId, const QString& imageKey,
                                       CDesigns* designs, const QString& familyLayout, const QString& plateLayout)
    : m_document(document), m_designs(designs) {
    CTemplateDesigns* sets = CTemplateDesigns::Of(designs);
    if (!sets || !designs->GetPacks()->HasPack(PackRef{-1, familyLayout}) ||
        !sets->PackLayouts().IsMultiLayout(familyLayout))
        throw std::invalid_argument(kInvalidLayout);
    QStringList members = document->GetFamilyMembers(familyId);
    SortFamilyMembers(*document, familyId, members);
    const QString familyImage = imageKey.isEmpty() ? document->GetFamilyPrimaryImage(familyId) : imageKey;
    const ImageSize familySize = PixelSize(*document, familyImage);
    std::vector<ImageSize> memberSizes;
    for (const QString& member : members)
        memberSizes.push_back(PixelSize(*document, document->GetSubjectPrimaryImage(member)));
    const LayoutChoice choice = sets->PackLayouts().ChooseLayout(familyLayout, memberSizes, familySize);
    // m_valid is still false here, and the names and objects are still empty.
    if (choice.layout.isEmpty())
        return;
    m_shown = ObjectRef(ObjectKindFamily, familyId);
    m_objects.kind = ObjectKindSubject;
    if (choice.holes.empty()) {
        m_objects.keys = members;
    } else {
        // The choice gives each member's hole; the members fill the layout
        // in hole order.
        std::multimap<std::int32_t, QString> byHole;
        // Holes 2, 0, 1 for members A, B, C give the order B, C, A. Members that share a hole keep
        // their sorted order, and members beyond the end of the hole list are left out.
        for (int i = 0; i < members.size() && i < static_cast<int>(choice.holes.size()); ++i)
            byHole.emplace(choice.holes[static_cast<std::size_t>(i)], members[i]);
        for (const auto& entry : byHole)
            m_objects.keys << entry.second;
    }
    m_designName = choice.layout;
    m_plateName = plateLayout;
    CPacks* packs = designs->GetPacks();
    if (m_plateName.isEmpty())
        m_plateName = packs->GetPack(PackRef{-1, m_designName}).DefaultItem;
    // A page without a plate is valid. Only a plate name that the packs do not know makes the
    // creator invalid.
    m_valid = m_plateName.isEmpty() || packs->HasPlateLayout(PackRef{-1, m_plateName});
}

CPacksPageCollage* CFamilyPageCreator::CreatePage(int purpose, const ObjectRef& owner) const {
    CPacks* packs = m_designs->GetPacks();
    const CPacks::PackRecord pack = packs->GetPack(PackRef{-1, m_designName});
    const CPacks::PlateLayoutRecord plate =
            m_plateName.isEmpty() ? CPacks::PlateLayoutRecord() : packs->GetPlateLayout(PackRef{-1, m_plateName});
    return new CPacksPageCollage(m_document, m_shown, m_objects, 0, owner, pack, plate, purpose);
}
