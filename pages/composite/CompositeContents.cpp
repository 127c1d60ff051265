// What goes into the slots of a filled composite page: every subject's
// composed block (its design copy filled from the subject's fields, its
// holders showing the subject's pictures shared by pose and view), on the
// rotated copy the selected subject's pictures and main block, and the board.
#include "pages/composite/CompositePage.h"

#include "base/errors/Exception.h"
#include "base/archive/Md5.h"
#include "document/TheDocument.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/ParseList.h"
#include "pages/HolderImageParts.h"
#include "render/PageItems.h"
#include "templates/DesignCatalog.h"
#include "templates/DesignSets.h"

namespace {

constexpr int kNoBlockDesignForFillLine = 2599;
constexpr int kNoMainBlockDesignForFillLine = 2610;

// The families of shared pictures; each name enters its pictures' keys.
constexpr char kAreaFamily[] = "bitmap-area";
constexpr char kMainFamily[] = "main-bitmap";
constexpr char kPageFamily[] = "page-bitmap";

// Only a property stored as text counts, with no conversion. An empty text that is present wins
// over the fallback.
QString TextOr(const pmvImage::IImage& object, const char* name, const QString& fallback) {
    const Variant value = object.namedValue(QString::fromLatin1(name));
    return value.vt == VT_BSTR ? QString(value.bstrVal) : fallback;
}

// A pair with just one part named is not empty and is looked up as it stands.
bool BothEmpty(const CCompositePage::PoseView& pair) {
    return pair.first.isEmpty() && pair.second.isEmpty();
}

void SetSlot(pmvImage::Composite& image, const QString& name, const std::shared_ptr<pmvImage::IImage>& content) {
    image.replaceChild(pmvImage::ChildRef(name), content);
}

HolderCrop ToHolderCrop(const ImageCropScale& crop) {
    return HolderCrop{crop.X, crop.Y, crop.Scale, crop.HasTrim, crop.TrimWidth, crop.TrimHeight};
}

} // namespace

// Makes one keyed picture per pair, still without an image. The holders of the block copies are
// pointed at these pictures, so an image loaded into one later shows in each holder with that
// pair.
CCompositePage::PictureMap CCompositePage::MakeHolderPictures(const QString& subject, const QByteArray& family,
                                                              const PoseViewSet& pairs) {
    PictureMap pictures;
    if (pairs.empty())
        return pictures;
    const QByteArray hash = GetHash();
    const IdList folders = GetDocument()->GetSubjectFolders(subject);
    // The family keeps the keys of equal pairs apart: block pictures use "bitmap-area-holder",
    // main block pictures "main-bitmap-holder".
    const QByteArray prefix = family + "-holder";
    for (const PoseView& pair : pairs) {
        std::shared_ptr<pmvImage::Holder>& picture = pictures[pair];
        picture = pmvImage::Holder::make();
        // The picture's content follows the page, the subject's details and
        // those of every folder the subject is in.
        Md5Context digest;
        digest.Init();
        digest.Update(hash.constData(), static_cast<std::size_t>(hash.size()));
        HashItem(digest, subject);
        for (const QString& folder : folders)
            HashFolder(digest, folder);
        SetImageKey(digest, *picture, prefix, subject, pair.first, pair.second);
        picture->setFlag(0);
    }
    return pictures;
}

// Changes design in place, so callers pass a clone. The subject's fields are rendered first; then
// each plain picture holder is replaced by a copy that has its own key and shows the shared
// picture of its pair.
void CCompositePage::FillBlockDesign(const QString& subject, const QByteArray& prefix, int purpose,
                                     const std::shared_ptr<pmvImage::IImage>& design, PictureMap& pictures,
                                     const PoseView& fallback) {
    CPageItemInfoSource source(this, GetDocument(), subject);
    // The block's holes get the subject's pictures below.
    RenderPageItems(design, source, purpose == 1, PageItemsLeaveHoles);
    const std::shared_ptr<pmvImage::ParseList> items = pmvImage::CreateParseList(design, pmvImage::Rect{0, 0, 1, 1});
    if (!items)
        THROW_HR(E_POINTER);
    const QByteArray hash = GetHash();
    for (int i = 0; i < items->count(); ++i) {
        const std::shared_ptr<pmvImage::ParseItem> item = items->item(i);
        if (!item || !item->object())
            THROW_HR(E_POINTER);
        // The root has no parent to be replaced in, and holders of other kinds are not for the
        // subject's pictures.
        if (!item->parent() || item->object()->classId() != pmvImage::Holder::ClassId)
            continue;
        const auto parent = std::dynamic_pointer_cast<pmvImage::Composite>(item->parent()->object());
        if (!parent)
            continue;
        const std::shared_ptr<pmvImage::IImage>& holder = item->object();
        // Pose and view fall back separately, so a holder naming only its pose takes the view from
        // the fallback.
        const PoseView pair{TextOr(*holder, "poses", fallback.first), TextOr(*holder, "views", fallback.second)};
        // Key and image go onto a copy, which leaves the holder object found in the design
        // unchanged for whoever else refers to it.
        const auto copy = std::static_pointer_cast<pmvImage::Holder>(holder->clone());
        parent->replaceChild(pmvImage::ChildRef(holder), copy);
        Md5Context digest;
        digest.Init();
        digest.Update(hash.constData(), static_cast<std::size_t>(hash.size()));
        // The length is in bytes, two for each UTF-16 unit. The slashes keep subject and prefix
        // apart, so two different splits of the same characters do not give one key.
        digest.Update(subject.utf16(), static_cast<std::size_t>(subject.size()) * 2);
        digest.Update("/", 1);
        digest.Update(prefix.constData(), static_cast<std::size_t>(prefix.size()));
        digest.Update("/", 1);
        HashFinalImageModes(digest);
        unsigned char out[16];
        digest.Final(out);
        copy->setKey(QByteArray(reinterpret_cast<const char*>(out), 16));
        // The lookup also enters a missing pair into the map. ComposeSubjectBlock walks the map
        // afterwards and so picks an image for the new pair as well.
        std::shared_ptr<pmvImage::Holder>& picture = pictures[pair];
        if (!picture) {
            // A pair the design's selectors did not list: a picture of its
            // own, keyed without the subject.
            picture = pmvImage::Holder::make();
            KeyImage(*picture, "bitmap-holder", QString(), pair.first, pair.second);
            picture->setFlag(0);
        }
        copy->setImage(picture);
    }
}

// Crops one picture in relation to the pictures of all placed subjects for the same pair. Picking
// those is done once per pair and kept in m_relativeHeights; later calls reuse the list.
ImageCropScale CCompositePage::GetRelativeHeightCrop(const QString& imageKey, const PoseView& pair) {
    auto statistics = m_relativeHeights.find(pair);
    if (statistics == m_relativeHeights.end()) {
        QList<QPair<QString, QString>> picks;
        // The version's own pose and view are given as a second choice for subjects without a
        // picture of the wanted pair.
        const PoseViewList wanted{pair, PoseView{m_version.ImagePose, m_version.ImageView}};
        for (const QString& subject : m_placedSubjects)
            picks.append(qMakePair(subject, PickSubjectImages(subject, wanted).imageKey));
        statistics = m_relativeHeights.emplace(pair, std::move(picks)).first;
    }
    return GetDocument()->GetImageCropScaleForHeights(imageKey, 1 - m_version.PlaceHead, m_version.PlaceFeet,
                                                      statistics->second);
}

// Builds all that one subject contributes to a fill, once per fill, and returns the kept result
// after that. wanted therefore matters only in the first call for a subject; FillRotatedBitmaps
// and FillMainBlock pass an empty pair and take what is there.
CCompositePage::BlockComposition& CCompositePage::ComposeSubjectBlock(FillState& state, const QString& subject,
                                                                      const PoseView& wanted) {
    const auto known = state.blockImages.find(subject);
    if (known != state.blockImages.end())
        return known->second;

    const int purpose = state.kind == PageImageFinal ? 1 : 0;
    const PoseView areaDefault{m_version.ImagePose, m_version.ImageView};
    const PoseView mainDefault{m_version.ImagePoseMain, m_version.ImageViewMain};
    const QString background = m_version.NoImageBackground ? QStringLiteral("-") : QString();

    BlockComposition composition;
    // The pictures must exist before the designs are filled: FillBlockDesign looks them up by pair
    // and makes one keyed without the subject where it finds none.
    composition.areaPictures = MakeHolderPictures(subject, kAreaFamily, state.blockPoseViews);
    composition.mainPictures = MakeHolderPictures(subject, kMainFamily, state.mainPoseViews);
    composition.pagePictures = MakeHolderPictures(subject, kPageFamily, state.poseViewPairs);

    const std::shared_ptr<pmvImage::Composite> blockDesign = GetBlockDesign(purpose);
    if (!blockDesign)
        throw CMyException(E_FAIL, "E_FAIL", kCompositeSource, kNoBlockDesignForFillLine);
    composition.block = blockDesign->clone();
    // wanted replaces the version's default as soon as one of its parts is set, and only for
    // holders that name no pose or view themselves.
    FillBlockDesign(subject, "area-block", purpose, composition.block, composition.areaPictures,
                    BothEmpty(wanted) ? areaDefault : wanted);
    if (m_mainBlock) {
        const std::shared_ptr<pmvImage::Composite> mainDesign = GetMainBlockDesign(purpose);
        if (!mainDesign)
            throw CMyException(E_FAIL, "E_FAIL", kCompositeSource, kNoMainBlockDesignForFillLine);
        composition.mainBlock = mainDesign->clone();
        FillBlockDesign(subject, "main-block", purpose, composition.mainBlock, composition.mainPictures, mainDefault);
    }

    // The subject's picture of every pair, as the view's own crop shows it.
    // A picture nothing shows is picked (the page still lists it) but not
    // loaded.
    const auto loadPictures = [&](PictureMap& pictures, const PoseViewList& whenEmpty, bool shown = true) {
        for (auto& entry : pictures) {
            const ImagePick pick =
                    PickSubjectImages(subject, BothEmpty(entry.first) ? whenEmpty : PoseViewList{entry.first});
            // A subject without a fitting picture keeps an empty holder; the other pairs go on.
            if (pick.imageKey.isEmpty())
                continue;
            m_usedImages.insert(pick.imageKey);
            if (shown)
                entry.second->setImage(CPage::LoadHolderImage(pick.imageKey, pick.viewId, background, state.kind));
        }
    };
    // Only the rotated copy shows page pictures, and only its selected
    // subject's (every other fill would load each picture once more).
    loadPictures(composition.pagePictures, {areaDefault}, FillMode() == 1 && subject == SelectedSubject());
    if (m_mainBlock)
        loadPictures(composition.mainPictures, {mainDefault, areaDefault});
    // The block pictures, cropped against the other subjects' heights when
    // the version asks for it. The draft's come one subject per background
    // step.
    for (auto& entry : composition.areaPictures) {
        // A pair without pose and view is looked up by the version's default pair.
        const ImagePick pick = PickSubjectImages(subject, BothEmpty(entry.first) ? PoseViewList{areaDefault}
                                                                                 : PoseViewList{entry.first});
        if (pick.imageKey.isEmpty())
            continue;
        m_usedImages.insert(pick.imageKey);
        // The used image is noted before this exit, so the page's list is complete although the
        // preview has loaded nothing yet.
        if (state.kind == PageImagePreview)
            continue;
        if (!m_version.RelativeHeights) {
            entry.second->setImage(CPage::LoadHolderImage(pick.imageKey, pick.viewId, background, state.kind));
            continue;
        }
        // The crop goes by the pose and view of the picture actually picked, not the pair asked
        // for, so that it is compared with pictures of its own kind.
        const ImageCropScale crop = GetRelativeHeightCrop(pick.imageKey, PoseView{pick.poseName, pick.viewName});
        entry.second->setImage(CPage::LoadHolderImage(pick.imageKey, ToHolderCrop(crop), background, state.kind));
    }
    // Entered only when complete. An error on the way leaves no half-filled entry, and the next
    // call composes the subject again.
    return state.blockImages.emplace(subject, std::move(composition)).first->second;
}

// Puts a subject's block into the next free slot of its group. The caller keeps counters through a
// fill and calls in the order of the subjects, since the order of calls decides the slot.
void CCompositePage::FillSubjectBlock(FillState& state, const SubjectPick& pick, Arrangement& arrangement,
                                      std::map<int, int>& counters) {
    const BlockComposition& composition = ComposeSubjectBlock(state, pick.subject, PoseView{pick.pose, pick.view});
    const auto& groups = arrangement.GetInput().request.subjectGroup;
    const auto found = groups.find(pick.subject);
    // A subject the arrangement knows no group for goes to group -1.
    const int group = found == groups.end() ? -1 : found->second;
    // Each group counts from 0: subjects of groups 1, -1 and 1 in turn get the numbers 0, 0 and 1.
    const int number = counters[group]++;
    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(state.image);
    if (!image)
        THROW_HR(E_POINTER);
    SetSlot(*image, FormatBlockName(number, group), composition.block);
    state.places[pick.subject] = Place{number, group};
}

// Gives the page's picture slots the images of this subject. ComposeSubjectBlock loads page
// pictures only for the selected subject on the rotated copy; for any other the slots end up
// without an image.
void CCompositePage::FillRotatedBitmaps(FillState& state, const QString& subject) {
    const BlockComposition& composition = ComposeSubjectBlock(state, subject, PoseView());
    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(state.image);
    if (!image)
        THROW_HR(E_POINTER);
    for (const PoseView& pair : state.poseViewPairs) {
        const auto picture = composition.pagePictures.find(pair);
        const auto shared = std::dynamic_pointer_cast<pmvImage::Holder>(
                image->namedContent(FormatBitmapName(pair.first, pair.second)));
        // The slot takes the image inside the shared picture, not the picture itself, so one
        // loaded later would not show here. A pair without a picture clears the slot, which
        // removes what an earlier subject left there.
        if (shared)
            shared->setImage(picture == composition.pagePictures.end() ? nullptr : picture->second->image());
    }
}

void CCompositePage::FillMainBlock(FillState& state, const QString& subject) {
    // Recorded even when the design has no main block. The number -1 tells this place from the
    // slots of group -1, whose numbers start at 0.
    state.places[subject] = Place{-1, -1};
    if (!m_mainBlock)
        return;
    const BlockComposition& composition = ComposeSubjectBlock(state, subject, PoseView());
    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(state.image);
    if (!image)
        THROW_HR(E_POINTER);
    // Every slot gets the same composed block, not a copy of its own.
    for (int i = 0; i < state.mainBlockSlots; ++i)
        SetSlot(*image, QStringLiteral("main-block/%1").arg(i), composition.mainBlock);
}

// A missing board is an error here, as it is in EnsureBuilt, but the design is fetched again
// because the final image asks the catalog for its own variant.
void CCompositePage::FillBoards(FillState& state, CInfoSource& source) {
    CDesignCatalog* boards = Catalog(CatalogCompositeBoards);
    if (!boards || m_boardLayout.isEmpty() || !boards->Contains(m_boardLayout))
        throw CMyException(E_FAIL, "E_FAIL");
    const std::shared_ptr<pmvImage::Composite> design = boards->GetImage(m_boardLayout, state.kind == PageImageFinal);
    if (!design)
        throw CMyException(E_FAIL, "E_FAIL");
    // The items are rendered into a clone, so the catalog's design keeps its unfilled fields. One
    // filled board then serves all board slots.
    const std::shared_ptr<pmvImage::IImage> board = design->clone();
    RenderPageItems(board, source, state.kind == PageImageFinal, 0);
    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(state.image);
    if (!image)
        THROW_HR(E_POINTER);
    for (int i = 0; i < state.boardSlots; ++i)
        SetSlot(*image, QStringLiteral("board/%1").arg(i), board);
}
