// A subject's picture by pose and view, and the split of a set of subjects
// into a top row, the middle and a bottom row in the version's order.
#include "pages/composite/CompositePage.h"

#include "document/TheDocument.h"

namespace {

// Pose and view texts list names separated by tabs; the first usable wins.
// A text without a tab is one name, looked up whole.
template <class Usable>
std::pair<QString, QString> FirstUsable(const QString& text, Usable usable) {
    // Because empty parts are kept, fewer than two parts means the text has no tab: "A\t" splits
    // into "A" and "" and goes to the loop, which skips the empty part.
    const QStringList parts = text.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
    if (parts.size() < 2) {
        if (text.isEmpty())
            return {};
        const QString found = usable(text);
        // The pair holds what the lookup found and the name that found it; two empty strings mean
        // no match.
        return found.isEmpty() ? std::pair<QString, QString>() : std::make_pair(found, text);
    }
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        const QString found = usable(part);
        if (!found.isEmpty())
            return {found, part};
    }
    return {};
}

// Two empty texts count as equal, so a row that sets only a pose still matches a pick without a
// view name.
bool SameText(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

std::pair<QString, QString> CCompositePage::FindPoseImage(const QString& subject, const QString& pose) {
    CTheDocument* document = GetDocument();
    return FirstUsable(pose, [&](const QString& name) { return document->GetSubjectImageForPose(subject, name); });
}

// The lookup takes no subject, so one wanted list gives the same view to each subject that has a
// picture.
std::pair<QString, QString> CCompositePage::FindView(const QString& view) {
    return FirstUsable(view, [&](const QString& name) { return LookupNoCase(m_viewSets, name); });
}

CCompositePage::ImagePick CCompositePage::PickSubjectImages(const QString& subject, const PoseViewList& wanted) {
    ImagePick pick;
    for (const PoseView& pair : wanted) {
        const auto found = FindPoseImage(subject, pair.first);
        if (!found.first.isEmpty()) {
            pick.imageKey = found.first;
            pick.poseName = found.second;
            break;
        }
    }
    if (pick.imageKey.isEmpty()) {
        // No wanted pose gave a picture, so the primary one stands in and poseName stays empty.
        // Without a primary picture the whole pick is empty, view included.
        pick.imageKey = GetDocument()->GetSubjectPrimaryImage(subject);
        if (pick.imageKey.isEmpty())
            return {};
    }
    // The view is chosen apart from the pair that gave the pose.
    for (const PoseView& pair : wanted) {
        const auto found = FindView(pair.second);
        if (!found.first.isEmpty()) {
            pick.viewId = found.first;
            pick.viewName = found.second;
            break;
        }
    }
    return pick;
}

CCompositePage::Rows CCompositePage::SortIntoRows(const ObjectIdSet& subjects) {
    const CompositeVersion& v = m_version;
    // Group members are erased from this copy as they are placed, so each subject lands in one
    // map; the full set is still needed for the sort.
    ObjectIdSet rest = subjects;
    std::map<QString, SubjectPick> top, bottom, middle;
    // A member of both row groups goes to the bottom row.
    if (!v.BottomRowImageGroup.isEmpty())
        for (const QString& member : GetGroupMembers(rest, v.BottomRowImageGroup)) {
            bottom[member] = {member, v.ImagePoseMain, v.ImageViewMain};
            rest.erase(member);
        }
    if (!v.TopRowImageGroup.isEmpty())
        for (const QString& member : GetGroupMembers(rest, v.TopRowImageGroup)) {
            top[member] = {member, v.ImagePoseMain, v.ImageViewMain};
            rest.erase(member);
        }
    // The order decides: with "A" for the bottom row and "B" for the top row, a subject with
    // pictures for both is picked as "A".
    const PoseViewList wanted = {{v.BottomRowImagePose, v.BottomRowImageView},
                                 {v.TopRowImagePose, v.TopRowImageView},
                                 {v.ImagePose, v.ImageView}};
    // Without this test a row with neither pose nor view set would take in each subject whose
    // picked names are both empty.
    const bool topByPose = !v.TopRowImagePose.isEmpty() || !v.TopRowImageView.isEmpty();
    const bool bottomByPose = !v.BottomRowImagePose.isEmpty() || !v.BottomRowImageView.isEmpty();
    for (const QString& subject : rest) {
        const ImagePick p = PickSubjectImages(subject, wanted);
        const SubjectPick pick{subject, p.poseName, p.viewName};
        // The top row is tested first, so it wins when both rows name the same pose and view, the
        // reverse of the group rule above.
        if (topByPose && SameText(p.poseName, v.TopRowImagePose) && SameText(p.viewName, v.TopRowImageView))
            top[subject] = pick;
        else if (bottomByPose && SameText(p.poseName, v.BottomRowImagePose) &&
                 SameText(p.viewName, v.BottomRowImageView))
            bottom[subject] = pick;
        else
            middle[subject] = pick;
    }

    IdList all;
    for (const QString& subject : subjects)
        all.append(subject);
    Rows rows;
    // The maps are ordered by subject id, so walking the sorted keys is what puts each row in the
    // version's order.
    for (const QString& subject : GetDocument()->SortSubjectKeys(all, v.Sort, nullptr)) {
        if (const auto m = middle.find(subject); m != middle.end())
            rows.middle.push_back(m->second);
        else if (const auto t = top.find(subject); t != top.end())
            rows.top.push_back(t->second);
        else if (const auto b = bottom.find(subject); b != bottom.end())
            rows.bottom.push_back(b->second);
    }
    return rows;
}
