// The draft image's pictures: one subject's per background step, each the
// preview-size picture keyed by image, size and the page's pixel budget so
// that the same picture is shared wherever it shows.
#include "pages/composite/CompositePage.h"

#include "base/Md5.h"
#include "document/TheDocument.h"
#include "imaging/Holders.h"

#include <QtEndian>

namespace {

// Draft pictures are working-size bitmaps.
constexpr int kDraftSizeFlag = 1;

QByteArray DraftKey(const QString& imageKey, int sizeFlag, int budget) {
    Md5Context digest;
    digest.Init();
    digest.Update("image/draft/", 13);
    digest.Update(imageKey.utf16(), static_cast<std::size_t>(imageKey.size()) * 2);
    const qint32 numbers[2] = {qToLittleEndian<qint32>(sizeFlag), qToLittleEndian<qint32>(budget)};
    digest.Update(numbers, sizeof numbers);
    unsigned char out[16];
    digest.Final(out);
    return QByteArray(reinterpret_cast<const char*>(out), 16);
}

} // namespace

bool CCompositePage::MakeSubjectDraft(const QString& subject, int pixelBudget) {
    FillState& state = GetFillState(PageImagePreview);
    BlockComposition& composition = ComposeSubjectBlock(state, subject, PoseView());
    const QString background = m_version.NoImageBackground ? QStringLiteral("-") : QString();
    bool loaded = false;
    for (auto& entry : composition.areaPictures) {
        if (entry.second->image())
            continue;
        const ImagePick pick = PickSubjectImages(subject, {entry.first});
        if (!GetDocument()->IsImage(pick.imageKey))
            continue;
        std::shared_ptr<pmvImage::IImage> draft =
                CPage::LoadHolderImage(pick.imageKey, pick.viewId, background, PageImagePreview);
        if (!draft)
            continue;
        draft->setKey(DraftKey(pick.imageKey, kDraftSizeFlag, pixelBudget));
        m_usedImages.insert(pick.imageKey);
        entry.second->setImage(draft);
        loaded = true;
    }
    return loaded;
}
