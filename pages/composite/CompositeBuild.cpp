// The build of a composite page: each version of the page design read into
// an arrangement request (its block areas with their settings and
// obstacles, its groups and the order subjects are placed in), then one
// arrangement started per version and, for the rotated version, per group.
#include "pages/composite/CompositePage.h"

#include "base/errors/Exception.h"
#include "base/TextUtils.h"
#include "document/TheDocument.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/ParseList.h"
#include "platform/VariantChange.h"
#include "templates/DesignCatalog.h"
#include "templates/DesignSets.h"
#include "templates/Designs.h"

#include <algorithm>
#include <cstdio>

namespace {

// The versions UsageAllows tells apart.
constexpr int kUsageRotated = 1;
constexpr int kUsageNonRotated = 2;

[[noreturn]] void Fail(int line) {
    throw CMyException(E_FAIL, "E_FAIL", kCompositeSource, line);
}

// A holder property converted to the type; an absent or unconvertible one
// gives the type's empty value.
Variant Property(const pmvImage::IImage& object, const char* name, VARTYPE type) {
    const Variant value = object.namedValue(QString::fromLatin1(name));
    Variant converted;
    if (value.vt == VT_EMPTY || FAILED(VariantChangeType(&converted, &value, 0, type)))
        return Variant();
    return converted;
}

// Property returns an empty variant for an absent or unconvertible value; that fails the type test
// and ends as 0.
int IntProperty(const pmvImage::IImage& object, const char* name) {
    const Variant value = Property(object, name, VT_I2);
    return value.vt == VT_I2 ? value.iVal : 0;
}

bool BoolProperty(const pmvImage::IImage& object, const char* name) {
    const Variant value = Property(object, name, VT_BOOL);
    return value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
}

QString TextProperty(const pmvImage::IImage& object, const char* name) {
    const Variant value = Property(object, name, VT_BSTR);
    return value.vt == VT_BSTR ? QString(value.bstrVal) : QString();
}

// An empty set intersects nothing, so a block without group names never counts as overlapping in
// GroupBlocks.
bool Intersects(const ArrangementNames& a, const ArrangementNames& b) {
    for (const QString& name : a)
        if (b.count(name))
            return true;
    return false;
}

// Adds to what into already holds, which lets GetGroupMembers collect from several sources by
// calling it repeatedly.
void KeepCandidates(const ObjectIdSet& candidates, const QStringList& ids, ObjectIdSet& into) {
    for (const QString& id : ids)
        if (candidates.count(id))
            into.insert(id);
}

// Compares exactly. ReadLayoutObjects takes a 1 x 1 size without rotation as no size to fit a
// frame to.
bool IsUnitSize(const pmvImage::MeasuredSize& size) {
    return size.width == 1.0 && size.height == 1.0 && size.rotation == 0.0;
}

// An image holder of the variant's subject: a plain picture holder (the
// builder's holders, labels and page areas are holders of their own kind).
bool IsImageHolder(const pmvImage::IImage& object) {
    return object.classId() == pmvImage::Holder::ClassId;
}

// Groups: blocks naming the same set share a group; a block whose set
// overlaps an earlier different one is in none.
void GroupBlocks(ArrangementRequest& request) {
    // Group -1, with the empty set of names, is entered before any block is looked at. Blocks
    // without names land in it, and OrderSubjectsByGroup finds it for the remaining subjects even
    // when no block is in it.
    request.groupNames[-1] = ArrangementNames();
    request.groups[ArrangementNames()] = ArrangementGroup{-1, 0, {}};
    int nextGroup = 1;
    for (int k = 0; k < static_cast<int>(request.blocks.size()); ++k) {
        ArrangementBlock& block = request.blocks[static_cast<std::size_t>(k)];
        bool overlapping = false;
        // Earlier blocks count here even when they were left out of the groups themselves. With
        // the sets {A}, {A, B}, {A}, the second overlaps the first and the third overlaps the
        // second, so only the first block gets a group.
        for (int j = k - 1; j >= 0 && !overlapping; --j) {
            const ArrangementNames& earlier = request.blocks[static_cast<std::size_t>(j)].groupNames;
            overlapping = earlier != block.groupNames && Intersects(earlier, block.groupNames);
        }
        if (overlapping) {
            // Such a block gets no entry in blockGroup and is no holder of any group, but keeps
            // its names for the comparison with later blocks.
            block.grouped = false;
            continue;
        }
        auto entry = request.groups.find(block.groupNames);
        if (entry == request.groups.end()) {
            // Numbers start at 1 in the order of the blocks; groupNames leads back from the number
            // to the set.
            const int number = nextGroup++;
            request.groupNames[number] = block.groupNames;
            entry = request.groups.emplace(block.groupNames, ArrangementGroup{number, 0, {}}).first;
        }
        entry->second.holders.insert(k);
        request.blockGroup[k] = entry->second.number;
    }
}

} // namespace

// Rebuilds everything from the designs. m_rebuildNeeded stays true until both layouts are read and
// the arrangements started, so a failure before that leaves the page marked for another build.
// Without rethrow the caller learns of a failure only by the false result.
bool CCompositePage::EnsureBuilt(bool rethrow) {
    m_buildByte = false;
    m_rebuildNeeded = true;
    try {
        // The group arrangements are stopped too: they outlive a build, and this one may start
        // fewer of them than the last.
        for (Arrangement& arrangement : m_arrangements)
            arrangement.Stop();
        for (auto& group : m_groupArrangements)
            group.second->Stop();

        const std::shared_ptr<pmvImage::Composite> block = GetBlockDesign(0);
        if (!block)
            Fail(kNoBlockDesignLine);
        // The board design is loaded only once and only when the version places a board. The board
        // size further down relies on this check, since it uses m_boardDesign without testing it.
        if (m_version.BoardPlace != 0 && !m_boardDesign) {
            CDesignCatalog* boards = Catalog(CatalogCompositeBoards);
            if (!boards || m_boardLayout.isEmpty() || !boards->Contains(m_boardLayout))
                Fail(kNoBoardDesignLine);
            m_boardDesign = boards->GetImage(m_boardLayout, false);
            if (!m_boardDesign)
                Fail(kNoBoardDesignLine);
        }
        CDesignCatalog* pages = Catalog(CatalogCompositePages);
        // This is only a first answer. Reading the rotated layout below can still turn
        // m_hasVariants and m_mainBlock on, so both must be set before BuildLayout runs.
        m_hasVariants = pages && !m_pageLayout.isEmpty() && pages->Contains(m_pageLayout) &&
                        pages->IsVersionOriented(m_pageLayout, VersionDefault);
        m_mainBlock = false;

        ArrangementRequest first, second;
        // Both layouts are read in any case, because only reading the second one shows whether its
        // design has a main block or picture holders.
        BuildLayout(first, 0);
        BuildLayout(second, 1);

        const int n = static_cast<int>(m_placedSubjects.size());
        m_draftPixelBudget = DraftPixelBudgetFor(n);
        const pmvImage::MeasuredSize blockSize = block->size();
        const pmvImage::MeasuredSize boardSize = m_version.BoardPlace != 0 ? m_boardDesign->size() : UnitRelativeSize();
        const int flags = m_version.LayoutFlags;
        const double ox = m_version.OverlapX;
        const double oy = m_version.OverlapY;
        m_arrangements[0].Start(first, blockSize, n, flags, ox, oy, boardSize);
        if (m_hasVariants) {
            const bool keep = m_version.KeepRotatedWithRest;
            // Unless the rotated subject stays among the rest, the second arrangement has one
            // subject fewer: with 12 placed subjects the first gets 12 and the second 11. Then
            // each group, -1 included, also gets an arrangement of those 11, started with the
            // group's set of names.
            m_arrangements[1].Start(second, blockSize, keep ? n : n - 1, flags, ox, oy, boardSize);
            if (!keep)
                for (const auto& entry : second.groups)
                    GetGroupArrangement(entry.second.number)
                            .Start(second, blockSize, n - 1, flags, ox, oy, entry.first, boardSize);
        }

        m_selectedVariant = -1;
        m_rebuildNeeded = false;
        // The selection is made after m_rebuildNeeded is cleared. The pending value is dropped
        // only once SelectVersion has returned, so it is still there if that call throws.
        if (m_pendingSelection != -1) {
            SelectVersion(m_pendingSelection);
            m_pendingSelection = -1;
        }
        m_buildByte = true;
        return true;
    } catch (...) {
        if (rethrow)
            throw;
        return false;
    }
}

void CCompositePage::BuildLayout(ArrangementRequest& request, int version) {
    // Each build lists the version's subjects afresh, so a build after a
    // failed one does not place them twice.
    std::vector<SubjectPick>& order = m_subjectLists[version];
    order.clear();
    ObjectIdSet placed;
    for (const QString& subject : m_placedSubjects)
        placed.insert(subject);
    // The order of these steps is fixed: GroupBlocks numbers the blocks that ReadLayoutObjects
    // lists, and OrderSubjectsByGroup walks the groups made from them.
    ReadLayoutObjects(request, version, placed);
    GroupBlocks(request);
    OrderSubjectsByGroup(request, placed, order);
}

// Reads one area's settings and keeps those of its group names that have someone on the page.
// presence is shared by all areas of a layout, so each name is looked up once however many areas
// use it.
ArrangementBlock CCompositePage::ReadBlockArea(const pmvImage::IImage& object, const pmvImage::TPmvFrame& frame,
                                               const ObjectIdSet& placed, GroupPresence& presence) {
    ArrangementBlock block;
    block.frame = frame;
    block.align = IntProperty(object, "Align");
    block.vAlign = IntProperty(object, "VAlign");
    block.place = IntProperty(object, "Place");
    block.fill = IntProperty(object, "Fill");
    block.placeBottomUp = m_version.PlaceBottomUp ? 1 : 0;
    block.boardPlace = BoolProperty(object, "Board") ? m_version.BoardPlace : 0;
    QString grouping = TextProperty(object, "Grouping");
    // The names are separated by tabs. NextCsvField takes the front field off grouping, which is
    // what ends the loop; blank fields are skipped.
    while (!grouping.isEmpty()) {
        const QString name = NextCsvField(grouping, QLatin1Char('\t')).trimmed();
        if (name.isEmpty())
            continue;
        // Set for any name given, also for one that turns out not to be present; the check after
        // the loop depends on this.
        block.grouped = true;
        auto known = presence.find(name);
        if (known == presence.end())
            known = presence.emplace(name, GroupPresent(name, placed)).first;
        if (known->second)
            block.groupNames.insert(name);
    }
    // A block whose groups are all absent must not look like one without grouping, whose set is
    // empty and which takes the remaining subjects. It gets a single tab as its name, which no
    // trimmed name can equal, and so shares a group only with other such blocks.
    if (block.grouped && block.groupNames.empty())
        block.groupNames.insert(QStringLiteral("\t"));
    return block;
}

// Walks the parsed objects of the page design in order and sorts them into block areas, obstacles
// and objects that take no room. The order matters, as an ordinary object becomes an obstacle only
// for the areas read before it. On the rotated version it also records whether the design shows a
// selected subject at all.
void CCompositePage::ReadLayoutObjects(ArrangementRequest& request, int version, const ObjectIdSet& placed) {
    const bool rotated = version != 0;
    const std::shared_ptr<pmvImage::Composite> design = GetPageDesign(true, version, 0);
    if (!design)
        Fail(kNoPageDesignLine);
    const std::shared_ptr<pmvImage::Composite> mainBlock = GetMainBlockDesign(0);
    const pmvImage::MeasuredSize mainSize = mainBlock ? mainBlock->size() : UnitRelativeSize();

    GroupPresence presence;
    // Frames of the main block and of spacers are held back until all areas are known, since they
    // count for every area wherever they stand in the list.
    std::vector<pmvImage::TPmvFrame> forAllBlocks;
    const std::shared_ptr<pmvImage::ParseList> items = pmvImage::CreateParseList(design, pmvImage::Rect{0, 0, 1, 1});
    for (int i = 0; i < items->count(); ++i) {
        const std::shared_ptr<pmvImage::ParseItem> item = items->item(i);
        if (!item || !item->object())
            THROW_HR(E_POINTER);
        const pmvImage::IImage& object = *item->object();
        pmvImage::TPmvFrame frame = item->frame();
        bool mainBlockObject = false;

        if (pmvImage::query<const pmvImage::BlockAreaHolder>(&object)) {
            // An area without width or height is dropped. Either way the object is done with, as
            // an area is no obstacle to the others.
            if (frame.width != 0 && frame.height != 0)
                request.blocks.push_back(ReadBlockArea(object, frame, placed, presence));
            continue;
        }
        if (pmvImage::query<const pmvImage::MainBlockHolder>(&object)) {
            mainBlockObject = true;
            // Only the rotated copy has room for the main block; on the other one it is passed
            // over further down and takes no space.
            if (rotated) {
                m_hasVariants = true;
                m_mainBlock = true;
                if (!IsUnitSize(mainSize))
                    frame = frame.FitSize(mainSize);
            }
        } else if (pmvImage::query<const pmvImage::UnfeaturedNamesHolder>(&object)) {
            // With no unmatched subjects the box for their names has nothing to show and keeps no
            // space free.
            if (m_unmatchedSubjects.empty())
                continue;
        } else if (pmvImage::query<const pmvImage::LabeledHolder>(&object)) {
            // Left alone by the page: an ordinary object here.
        } else if (IsImageHolder(object)) {
            // On the other version picture holders are neither filled nor kept clear of. On the
            // rotated one, finding a holder is enough to turn m_hasVariants on, even if its usage
            // rules it out as an obstacle below.
            if (!rotated)
                continue;
            m_hasVariants = true;
        }

        if (mainBlockObject && !rotated)
            continue;
        // An object that this version does not use, or one marked as a watermark, may lie under
        // the blocks.
        if (!UsageAllows(object, rotated ? kUsageRotated : kUsageNonRotated) || BoolProperty(object, "watermark"))
            continue;
        const bool spacer = pmvImage::query<const pmvImage::SpacerHolder>(&object) != nullptr;
        // When GroupType holds, spacers are the only obstacles left; even the main block keeps
        // nothing free.
        if (m_version.GroupType() && !spacer)
            continue;
        if (mainBlockObject || spacer) {
            forAllBlocks.push_back(frame);
        } else {
            // Only the areas below an object keep away from it.
            for (ArrangementBlock& block : request.blocks)
                block.obstacles.push_back(frame);
        }
    }
    // Appended after the walk, so each area lists its own obstacles first and then the common
    // ones.
    for (ArrangementBlock& block : request.blocks)
        block.obstacles.insert(block.obstacles.end(), forAllBlocks.begin(), forAllBlocks.end());
    // A single area carries the board even if its own "Board" property is off.
    if (m_version.BoardPlace != 0 && request.blocks.size() == 1)
        request.blocks.front().boardPlace = m_version.BoardPlace;
}

// Fills the order in which subjects take their slots, group by group, and notes for each subject
// which group it belongs to. Groups with names come first and the subjects none of them claimed
// come last.
void CCompositePage::OrderSubjectsByGroup(ArrangementRequest& request, const ObjectIdSet& placed,
                                          std::vector<SubjectPick>& order) {
    const auto place = [&](const ObjectIdSet& subjects, ArrangementGroup& group) {
        const Rows rows = SortIntoRows(subjects);
        const auto append = [&order](const std::vector<SubjectPick>& row) {
            order.insert(order.end(), row.begin(), row.end());
        };
        // Bottom-up placing turns the order of the three rows round, but not the order within a
        // row.
        if (m_version.PlaceBottomUp) {
            append(rows.bottom);
            append(rows.middle);
            append(rows.top);
        } else {
            append(rows.top);
            append(rows.middle);
            append(rows.bottom);
        }
        // The row sizes are passed on only when one block takes the whole group. Rows of 5, 6 and
        // 4 subjects give a placeHead of 5 and a placeFeet of 4.
        if (group.holders.size() == 1) {
            ArrangementBlock& block = request.blocks[static_cast<std::size_t>(*group.holders.begin())];
            block.placeHead = static_cast<int>(rows.top.size());
            block.placeFeet = static_cast<int>(rows.bottom.size());
        }
        // A subject in several groups stays with the first one that claims it, and only that group
        // counts it.
        for (const QString& subject : subjects)
            if (request.subjectGroup.emplace(subject, group.number).second)
                ++group.count;
    };
    for (auto& entry : request.groups) {
        // Left for last, because its subjects are known only when all other groups have taken
        // theirs.
        if (entry.second.number == -1)
            continue;
        ObjectIdSet members;
        for (const QString& name : entry.first)
            for (const QString& member : GetGroupMembers(placed, name))
                members.insert(member);
        place(members, entry.second);
    }
    ObjectIdSet rest;
    for (const QString& subject : placed)
        if (!request.subjectGroup.count(subject))
            rest.insert(subject);
    // GroupBlocks has entered the empty set already, so this finds group -1 and does not create a
    // new one.
    place(rest, request.groups[ArrangementNames()]);
}

// Asks the same sources as GetGroupMembers and stops at the first that answers; a source added to
// one belongs in the other. A name in m_folderSubjects counts at once, while the other sources
// must lead to a placed subject.
bool CCompositePage::GroupPresent(const QString& name, const ObjectIdSet& placed) {
    if (m_folderSubjects.count(name))
        return true;
    const auto sharesPlaced = [&placed](const QStringList& ids) {
        for (const QString& id : ids)
            if (placed.count(id))
                return true;
        return false;
    };
    if (const auto labelled = FindAllNoCase(m_objects.Labels, name))
        for (const QString& id : *labelled)
            if (placed.count(id))
                return true;
    CTheDocument& document = *GetDocument();
    // With a single folder set, the name is looked up among that folder's relationships instead of
    // the document's labels.
    if (sharesPlaced(m_singleFolder.isEmpty() ? document.FindSubjectsByLabel(name)
                                              : document.FindSubjectsByRelationship(m_singleFolder, name)))
        return true;
    for (const QString& folder : m_objects.Folders)
        if (!folder.isEmpty() && sharesPlaced(document.FindSubjectsByRelationship(folder, name)))
            return true;
    return false;
}

// Joins the finds of all sources, limited to the candidates. A subject found by several sources is
// in the set once.
ObjectIdSet CCompositePage::GetGroupMembers(const ObjectIdSet& candidates, const QString& group) {
    ObjectIdSet members;
    if (const auto found = m_folderSubjects.find(group); found != m_folderSubjects.end())
        for (const QString& subject : found->second)
            if (candidates.count(subject))
                members.insert(subject);
    if (const auto labelled = FindAllNoCase(m_objects.Labels, group))
        for (const QString& id : *labelled)
            if (candidates.count(id))
                members.insert(id);
    CTheDocument& document = *GetDocument();
    KeepCandidates(candidates,
                   m_singleFolder.isEmpty() ? document.FindSubjectsByLabel(group)
                                            : document.FindSubjectsByRelationship(m_singleFolder, group),
                   members);
    for (const QString& folder : m_objects.Folders)
        if (!folder.isEmpty())
            KeepCandidates(candidates, document.FindSubjectsByRelationship(folder, group), members);
    return members;
}

// Reads "usage" as two numbers. 0/0 limits an object to the rotated version and 0/1 to the other
// one; 1/0 shows it only when there are unmatched subjects, 1/1 only when there are none. Other
// pairs allow it everywhere, and version 0 passes both version limits.
bool CCompositePage::UsageAllows(const pmvImage::IImage& object, int version) {
    const QByteArray usage = TextProperty(object, "usage").toLatin1();
    int a = 0, b = 0;
    // Both numbers must be read: an absent property or a lone "1" leaves the object allowed.
    if (std::sscanf(usage.constData(), "%d/%d", &a, &b) != 2)
        return true;
    if (a == 0) {
        if (b == 0)
            return version == kUsageRotated || version == 0;
        if (b == 1)
            return version == kUsageNonRotated || version == 0;
        return true;
    }
    if (a == 1) {
        if (b == 0)
            return !m_unmatchedSubjects.empty();
        if (b == 1)
            return m_unmatchedSubjects.empty();
    }
    return true;
}

// Made at first use and then kept for later builds, which start the same object again. It works
// with the page's arrangement cache through a plain pointer.
Arrangement& CCompositePage::GetGroupArrangement(int group) {
    std::unique_ptr<Arrangement>& arrangement = m_groupArrangements[group];
    if (!arrangement)
        arrangement = std::make_unique<Arrangement>(m_arrangementCache.get());
    return *arrangement;
}

// Without a rotated version the build starts only the first arrangement, so there is nothing else
// to wait for.
void CCompositePage::WaitArrangements() {
    m_arrangements[0].Wait();
    if (!m_hasVariants)
        return;
    m_arrangements[1].Wait();
    for (auto& group : m_groupArrangements)
        group.second->Wait();
}

ArrangementStatus CCompositePage::GetArrangementStatus() {
    std::vector<Arrangement*> groups;
    for (auto& group : m_groupArrangements)
        groups.push_back(group.second.get());
    // The leading colons reach the free function; without them the name would find this member.
    return ::GetArrangementStatus(m_arrangements[0], m_hasVariants ? &m_arrangements[1] : nullptr, groups);
}
