// What goes into the slots of a filled composite page: every subject's
// composed block (its design copy filled from the subject's fields, its
// holders showing the subject's pictures shared by pose and view), on the
// rotated copy the selected subject's pictures and main block, and the board.
#include "pages/composite/CompositePage.h"

#include "base/Exception.h"
#include "base/Md5.h"
#include "document/TheDocument.h"
#include "imaging/Composite.h"
#include "imaging/Holders.h"
#include "imaging/ParseList.h"
#include "render/PageItems.h"
#include "templates/DesignCatalog.h"
#include "templates/DesignSets.h"

namespace {

using PictureMap = std::map<CCompositePage::PoseView, std::shared_ptr<pmvImage::Holder>, CCompositePage::PoseViewLess>;

constexpr int kNoBlockDesignForFillLine = 2599;
constexpr int kNoMainBlockDesignForFillLine = 2610;

QString TextOr(const pmvImage::IImage& object, const char* name, const QString& fallback) {
    const Variant value = object.namedValue(QString::fromLatin1(name));
    return value.vt == VT_BSTR ? QString(value.bstrVal) : fallback;
}

bool BothEmpty(const CCompositePage::PoseView& pair) {
    return pair.first.isEmpty() && pair.second.isEmpty();
}

void SetSlot(pmvImage::Composite& image, const QString& name, const std::shared_ptr<pmvImage::IImage>& content) {
    image.replaceChild(pmvImage::ChildRef(name), content);
}

} // namespace

CCompositePage::BlockComposition& CCompositePage::ComposeSubjectBlock(FillState& state, const QString& subject,
                                                                      const PoseView& wanted) {
    const auto known = state.blockImages.find(subject);
    if (known != state.blockImages.end())
        return known->second;

    const int purpose = state.kind == PageImageFinal ? 1 : 0;
    const bool final = purpose == 1;
    const PoseView areaDefault{m_version.ImagePose, m_version.ImageView};
    const PoseView mainDefault{m_version.ImagePoseMain, m_version.ImageViewMain};

    // Every holder of the design shows the shared picture of its pair.
    const auto fillDesign = [this, &subject, final](const std::shared_ptr<pmvImage::IImage>& design,
                                                    const QByteArray& prefix, PictureMap& pictures,
                                                    const PoseView& fallback) {
        CPageItemInfoSource source(this, GetDocument(), subject);
        RenderPageItems(design, source, final, 0);
        const std::shared_ptr<pmvImage::ParseList> items =
                pmvImage::CreateParseList(design, pmvImage::Rect{0, 0, 1, 1});
        for (int i = 0; i < items->count(); ++i) {
            const std::shared_ptr<pmvImage::ParseItem> item = items->item(i);
            if (!item || !item->object())
                THROW_HR(E_POINTER);
            if (!item->parent() || item->object()->classId() != pmvImage::Holder::ClassId)
                continue;
            const auto parent = std::dynamic_pointer_cast<pmvImage::Composite>(item->parent()->object());
            if (!parent)
                continue;
            const std::shared_ptr<pmvImage::IImage>& holder = item->object();
            const PoseView pair{TextOr(*holder, "poses", fallback.first), TextOr(*holder, "views", fallback.second)};
            const auto copy = std::static_pointer_cast<pmvImage::Holder>(holder->clone());
            parent->replaceChild(pmvImage::ChildRef(holder), copy);
            Md5Context digest;
            digest.Init();
            const QByteArray hash = GetHash();
            digest.Update(hash.constData(), static_cast<std::size_t>(hash.size()));
            digest.Update(subject.utf16(), static_cast<std::size_t>(subject.size()) * 2);
            digest.Update("/", 1);
            digest.Update(prefix.constData(), static_cast<std::size_t>(prefix.size()));
            digest.Update("/", 1);
            HashFinalImageModes(digest);
            unsigned char out[16];
            digest.Final(out);
            copy->setKey(QByteArray(reinterpret_cast<const char*>(out), 16));
            std::shared_ptr<pmvImage::Holder>& picture = pictures[pair];
            if (!picture) {
                picture = pmvImage::Holder::make();
                KeyImage(*picture, "bitmap-holder", QString(), pair.first, pair.second);
            }
            copy->setImage(picture);
        }
    };
    // Loads the subject's picture of every pair into the shared holders.
    // A picture nothing shows is picked (the page still lists it) but not
    // loaded.
    const auto loadPictures = [this, &subject, &state](PictureMap& pictures, const std::vector<PoseView>& whenEmpty,
                                                       bool shown = true) {
        const QString background = m_version.NoImageBackground ? QStringLiteral("-") : QString();
        for (auto& entry : pictures) {
            const PoseViewList wanted = BothEmpty(entry.first) ? whenEmpty : PoseViewList{entry.first};
            const ImagePick pick = PickSubjectImages(subject, wanted);
            if (pick.imageKey.isEmpty())
                continue;
            m_usedImages.insert(pick.imageKey);
            if (shown)
                entry.second->setImage(CPage::LoadHolderImage(pick.imageKey, pick.viewId, background, state.kind));
        }
    };

    BlockComposition composition;
    const std::shared_ptr<pmvImage::Composite> blockDesign = GetBlockDesign(purpose);
    if (!blockDesign)
        throw CMyException(E_FAIL, "E_FAIL", kCompositeSource, kNoBlockDesignForFillLine);
    composition.block = blockDesign->clone();
    fillDesign(composition.block, "area-block", composition.areaPictures, BothEmpty(wanted) ? areaDefault : wanted);
    if (m_mainBlock) {
        const std::shared_ptr<pmvImage::Composite> mainDesign = GetMainBlockDesign(purpose);
        if (!mainDesign)
            throw CMyException(E_FAIL, "E_FAIL", kCompositeSource, kNoMainBlockDesignForFillLine);
        composition.mainBlock = mainDesign->clone();
        fillDesign(composition.mainBlock, "main-block", composition.mainPictures, mainDefault);
    }
    for (const PoseView& pair : state.poseViewPairs) {
        auto& picture = composition.pagePictures[pair];
        picture = pmvImage::Holder::make();
        KeyImage(*picture, "page-bitmap-holder", subject, pair.first, pair.second);
    }
    // Only the rotated copy shows page pictures, and only its selected
    // subject's (every other fill would load each picture once more).
    loadPictures(composition.pagePictures, {areaDefault}, FillMode() == 1 && subject == SelectedSubject());
    if (m_mainBlock)
        loadPictures(composition.mainPictures, {mainDefault, areaDefault});
    // The draft's block pictures come one subject per background step.
    if (state.kind != PageImagePreview)
        loadPictures(composition.areaPictures, {areaDefault});
    return state.blockImages.emplace(subject, std::move(composition)).first->second;
}

void CCompositePage::FillSubjectBlock(FillState& state, const SubjectPick& pick, Arrangement& arrangement,
                                      std::map<int, int>& counters) {
    const BlockComposition& composition = ComposeSubjectBlock(state, pick.subject, PoseView{pick.pose, pick.view});
    const auto& groups = arrangement.GetInput().request.subjectGroup;
    const auto found = groups.find(pick.subject);
    const int group = found == groups.end() ? -1 : found->second;
    const int number = counters[group]++;
    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(state.image);
    if (!image)
        THROW_HR(E_POINTER);
    SetSlot(*image, FormatBlockName(number, group), composition.block);
    state.places[pick.subject] = Place{number, group};
}

void CCompositePage::FillRotatedBitmaps(FillState& state, const QString& subject) {
    const BlockComposition& composition = ComposeSubjectBlock(state, subject, PoseView());
    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(state.image);
    if (!image)
        THROW_HR(E_POINTER);
    for (const PoseView& pair : state.poseViewPairs) {
        const auto picture = composition.pagePictures.find(pair);
        const auto shared = std::dynamic_pointer_cast<pmvImage::Holder>(
                image->namedContent(FormatBitmapName(pair.first, pair.second)));
        if (shared)
            shared->setImage(picture == composition.pagePictures.end() ? nullptr : picture->second->image());
    }
}

void CCompositePage::FillMainBlock(FillState& state, const QString& subject) {
    state.places[subject] = Place{-1, -1};
    if (!m_mainBlock)
        return;
    const BlockComposition& composition = ComposeSubjectBlock(state, subject, PoseView());
    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(state.image);
    if (!image)
        THROW_HR(E_POINTER);
    for (int i = 0; i < state.mainBlockSlots; ++i)
        SetSlot(*image, QStringLiteral("main-block/%1").arg(i), composition.mainBlock);
}

void CCompositePage::FillBoards(FillState& state, CInfoSource& source) {
    CDesignCatalog* boards = Catalog(CatalogCompositeBoards);
    if (!boards || m_boardLayout.isEmpty() || !boards->Contains(m_boardLayout))
        throw CMyException(E_FAIL, "E_FAIL");
    const std::shared_ptr<pmvImage::Composite> design = boards->GetImage(m_boardLayout, state.kind == PageImageFinal);
    if (!design)
        throw CMyException(E_FAIL, "E_FAIL");
    const std::shared_ptr<pmvImage::IImage> board = design->clone();
    RenderPageItems(board, source, state.kind == PageImageFinal, 0);
    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(state.image);
    if (!image)
        THROW_HR(E_POINTER);
    for (int i = 0; i < state.boardSlots; ++i)
        SetSlot(*image, QStringLiteral("board/%1").arg(i), board);
}
