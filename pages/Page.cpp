/*
 * Answers template fields, loads job images and backgrounds for template holders, and draws a page
 * through a render device. Field and holder questions go through the attached sources in order,
 * the first answer winning. Holder loads meet in one private LoadHolderImage, which picks the
 * bitmap form by kind, adds mask, background and crop, and sets the content key. Final pictures
 * also pass through the document's shared FinalImages state and may then be written to a storage
 * or a folder, so SetImageStorage, SetImageFileFolder and SetFinalPictureCover have to be called
 * before the loads they should affect. Failures remembered while holders are filled during a draw
 * come out at the end of Render.
 */
#include "pages/Page.h"

#include "base/errors/Exception.h"
#include "document/TheDocument.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/persistence/Persistence.h"
#include "imaging/drawing/RenderTarget.h"
#include "imaging/persistence/Storage.h"
#include "platform/ComError.h"
#include "pages/ContentKeys.h"
#include "pages/HolderImageParts.h"
#include "pages/FinalImages.h"
#include "pages/HolderSink.h"
#include "render/RenderDevices.h"
#include "render/colour/SourceSpaces.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

pmvImage::BitmapImageParameters ParametersOf(const HolderCrop& crop) {
    pmvImage::BitmapImageParameters parameters;
    parameters.cropX = crop.x;
    parameters.cropY = crop.y;
    parameters.scale = crop.scale;
    parameters.fit = crop.fit;
    parameters.size1 = crop.width;
    parameters.size2 = crop.height;
    return parameters;
}

// The text standing for an explicit crop where a view code goes (memo and
// cache keys), never a view code of the job.
QString CropCode(const pmvImage::BitmapImageParameters& crop) {
    // Seventeen significant digits carry a double through text without loss, so two different
    // crops never give the same code. A crop at 0.5, 0 with scale 1, no fit and size 1 by 1
    // becomes the control character followed by 0.5,0,1,0,1,1.
    return QStringLiteral("\x01%1,%2,%3,%4,%5,%6")
            .arg(crop.cropX, 0, 'g', 17)
            .arg(crop.cropY, 0, 'g', 17)
            .arg(crop.scale, 0, 'g', 17)
            .arg(crop.fit ? 1 : 0)
            .arg(crop.size1)
            .arg(crop.size2);
}

// Image ids are decimal row ids; only those become file names.
bool IsPlainId(const QString& key) {
    // An empty key fails too, and so does one with a path separator or a dot. The expression is
    // static, so it is compiled once.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
    return digits.match(key).hasMatch();
}

} // namespace

// How the holder's crop is given: by the image's view, or by the caller.
struct CPage::KeyedCrop {
    // Decides which of the other two members counts: parameters when true, viewCode when false.
    bool explicitCrop = false;
    QString viewCode;
    pmvImage::BitmapImageParameters parameters;
};

CPage::CPage(CTheDocument* document) : m_document(document) {}

// The sink was given a bare pointer to this page and is held by a shared pointer, so it may
// outlive the page; it has to be detached before the page is gone.
CPage::~CPage() {
    if (m_sink)
        m_sink->Detach();
}

CPage::FinalImages& CPage::FinalImageState() {
    // Taken on first use: pages that only answer their texts never load a
    // picture, and the state lives on with the pages that did.
    if (!m_finalImages)
        m_finalImages = FinalImages::Of(m_document);
    return *m_finalImages;
}

CPage::HolderSink& CPage::Sink() {
    if (!m_sink)
        m_sink = std::make_shared<HolderSink>(this);
    return *m_sink;
}

QByteArray CPage::GetHash() {
    return QByteArray(16, '\0');
}

// Starts with an empty context, for a caller that asks about one page alone. Within a listing, the
// virtual overload is called with a context shared by its pages.
ImageKeySet CPage::GetContents() {
    PageContentsContext context;
    return GetContents(context);
}

// The order of these calls is the order of precedence, since each lookup stops at the first source
// that answers.
void CPage::AddInfoSource(std::shared_ptr<CInfoSource> source) {
    m_sources.push_back(std::move(source));
}

CDesigns* CPage::GetDesigns() {
    return m_document ? m_document->GetDesigns() : nullptr;
}

QRect CPage::PaperRect(const pmvImage::FrameMapping& mapping, const pmvImage::TPmvFrame& frame) {
    const pmvImage::Rect paper = mapping.MapFrame(frame).ToRect();
    // QRect takes its two corners as inclusive while the paper's right and bottom are exclusive,
    // hence the minus one: a paper from 0 to 100 gives the corners 0 and 99, a width of 100.
    return QRect(QPoint(paper.left, paper.top), QPoint(paper.right - 1, paper.bottom - 1));
}

void CPage::Render(RenderDevice& device, int kind, const pmvImage::FrameMapping& mapping,
                   const pmvImage::TPmvFrame& frame, const pmvImage::ClipRecord& clip, int flags, int /*element*/) {
    // Without an image the page draws nothing at all, not even its white paper.
    const std::shared_ptr<pmvImage::IImage> image = GetImage(kind);
    if (!image)
        return;
    pmvImage::RenderTarget* target = device.Target();
    if (target && !(flags & kPageRenderOnWhitePaper))
        target->fillRect(PaperRect(mapping, frame), qRgb(255, 255, 255));
    // A null document here makes the parts count as sRGB instead of taking their colour spaces
    // from the image types.
    ImageSourceSpace source(m_colourSpacesFromDocument ? m_document : nullptr);
    // The white-paper flag belongs to the page alone and is taken out before the device sees the
    // flags: 0x41 is passed on as 0x1.
    const HRESULT hr = device.Render(source, *image, mapping, frame, clip, flags & ~kPageRenderOnWhitePaper);
    // Comes before the test of hr, because the remembered failure tells the cause more exactly,
    // and if hr were thrown first it would stay in the page and surface in a later render.
    RethrowHolderFailure();
    if (FAILED(hr))
        throw ComError(hr);
}

bool CPage::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    for (const auto& source : m_sources)
        if (source->GetValue(object, field, flags, result, kind))
            return true;
    return false;
}

bool CPage::GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field, int flags,
                           VARIANT& result, int kind) {
    // Plain values of the page and all its sources are tried before any holder value, so a later
    // source's plain value beats an earlier source's holder value. The call is virtual and so
    // includes the fields a page kind answers itself.
    if (GetValue(object, field, flags, result, kind))
        return true;
    for (const auto& source : m_sources)
        if (source->GetHolderValue(properties, object, field, flags, result, kind))
            return true;
    return false;
}

CHolderPage* CPage::QueryHolder(int holderKind, const QString& name, const HolderProperties& properties) {
    for (const auto& source : m_sources)
        if (CHolderPage* page = source->QueryHolder(holderKind, name, properties))
            return page;
    return nullptr;
}

int CPage::FinalModeFor(const QString& imageKey) {
    // With no modes set there is no need to look up the object the image is matched to.
    if (FinalImageState().Modes().empty() || !m_document)
        return FinalImageFromFile;
    return FinalImageState().ModeFor(m_document->GetImageMatchObject(imageKey).kind);
}

std::shared_ptr<pmvImage::IImage> CPage::LoadHolderImage(const QString& imageKey, const QString& viewCode,
                                                         const QString& backgroundKey, int kind) {
    KeyedCrop crop;
    crop.viewCode = viewCode;
    // The view code serves twice, as the name of the stored crop and as the view part of the cache
    // key.
    return LoadHolderImage(imageKey, viewCode, crop, backgroundKey, kind);
}

std::shared_ptr<pmvImage::IImage> CPage::LoadHolderImage(const QString& imageKey, const HolderCrop& holderCrop,
                                                         const QString& backgroundKey, int kind) {
    KeyedCrop crop;
    crop.explicitCrop = true;
    crop.parameters = ParametersOf(holderCrop);
    // The crop's text takes the view's place in the cache key, so pictures of one image with
    // different crops are kept apart.
    return LoadHolderImage(imageKey, CropCode(crop.parameters), crop, backgroundKey, kind);
}

// The common path of both public overloads. cacheView only tells renditions apart in the
// final-image state; the crop itself comes from the KeyedCrop.
std::shared_ptr<pmvImage::IImage> CPage::LoadHolderImage(const QString& imageKey, const QString& cacheView,
                                                         const KeyedCrop& crop, const QString& backgroundKey,
                                                         int kind) {
    if (imageKey.isEmpty() && !backgroundKey.isEmpty())
        return LoadBackground(backgroundKey, kind);
    if (!m_document || !m_document->IsImage(imageKey))
        return nullptr;

    const bool final = kind == PageImageFinal;
    // The other kinds get FromFile as a neutral value, so cached and covering stay false for them
    // and the match lookup is skipped.
    const int mode = final ? FinalModeFor(imageKey) : FinalImageFromFile;
    const bool cached = final && mode == FinalImageFromFileCached;
    // Worked out before the cache lookup, because covering depends on the fit flag and the lookup
    // depends on covering.
    const pmvImage::BitmapImageParameters parameters =
            crop.explicitCrop ? crop.parameters
                              : CropParameters(m_document->GetImageCropScale(imageKey, crop.viewCode));
    // A picture covering a set size is a rendition of its own: its cache
    // entry, shared key and content key tell the size.
    const bool covering = final && !m_finalPictureCover.isEmpty() && mode != FinalImageWorking && !m_imageStorage &&
                          !m_imageFolder && !parameters.fit;
    // A cover of 300 by 200 gives @300x200. The tag is added whenever covering holds, even if a
    // mask or background later makes the picture load whole.
    const QString coverTag =
            covering ? QStringLiteral("@%1x%2").arg(m_finalPictureCover.width()).arg(m_finalPictureCover.height())
                     : QString();
    const QString renditionView = cacheView + coverTag;
    std::shared_ptr<pmvImage::Dib> bitmap, background, mask;
    bool parts = false;
    if (kind == PageImagePreview) {
        bitmap = m_document->GetImageBitmap(imageKey, int(ImageBitmapForm::KeyedAgain));
    } else if (!final) {
        bitmap = m_document->GetImageBitmap(imageKey, int(ImageBitmapForm::Keyed));
    } else {
        std::shared_ptr<pmvImage::IImage> remembered;
        // The return value tells whether there is an entry and remembered carries the picture, so
        // an entry stored without a picture ends the load here with null.
        if (cached && FinalImageState().Lookup(backgroundKey, imageKey, renditionView, remembered))
            return remembered;
        try {
            bool cover = covering;
            if (cover) {
                // A mask or background is drawn at the picture's own size.
                background = HolderBackground(imageKey, backgroundKey, kind);
                mask = m_document->GetImageMaskBitmap(imageKey, final);
                // Mask and background are already at hand, and the step after the load must not
                // fetch them a second time.
                parts = true;
                cover = !background && !mask;
            }
            // A crop zoomed in shows less of the picture and needs more pixels: a cover of 300 by
            // 200 at scale 2 asks for 600 by 400. Scales below 1 do not shrink the request.
            bitmap = cover ? GetPageImageCovering(imageKey, m_finalPictureCover * std::max(1.0, parameters.scale))
                           : GetPageImage(imageKey);
        } catch (...) {
            // Remembered like a miss, so the file is tried once a run, and
            // thrown again to every page that shows it.
            if (cached)
                FinalImageState().Store(backgroundKey, imageKey, renditionView, nullptr, std::current_exception());
            throw;
        }
    }
    if (!bitmap) {
        // The miss is stored as well, so later pages do not try the same picture again.
        if (cached)
            FinalImageState().Store(backgroundKey, imageKey, renditionView, nullptr);
        return nullptr;
    }

    if (!parts) {
        background = HolderBackground(imageKey, backgroundKey, kind);
        mask = m_document->GetImageMaskBitmap(imageKey, final);
    }
    const std::shared_ptr<pmvImage::IImage> image =
            pmvImage::CreateImageFromBitmap(bitmap, mask, background, parameters);
    image->setNamedValue(QLatin1String(kIcmTransformName), VARIANT::FromI4(m_document->GetImageType(imageKey)));
    QByteArray key = crop.explicitCrop ? CroppedHolderImageKey(imageKey, parameters, backgroundKey, kind)
                                       : HolderImageKey(imageKey, crop.viewCode, backgroundKey, kind);
    // The keys above know nothing of the cover size. Without the tag a reduced picture would carry
    // the key of the whole one, and a drawing kept for one could be used for the other.
    if (covering)
        key = QCryptographicHash::hash(key + coverTag.toUtf8(), QCryptographicHash::Md5);
    // Has to be set before the shared key is asked for below, which reads it back from the image.
    image->setKey(key);
    if (!final)
        return image;

    // Every final rendition of one image, view and background shares the
    // first one's key, so keyed drawings of it are reused.
    image->setKey(FinalImageState().SharedContentKey(imageKey, renditionView, backgroundKey, image->key()));
    if (cached)
        FinalImageState().Store(backgroundKey, imageKey, renditionView, image);
    // A cache hit has returned long before this, so the properties and files are written by the
    // load that made the picture, not by those that reuse it.
    StoreFinalImage(*image, imageKey, bitmap, mode);
    return image;
}

// Three cases: the no-background key gives null, an empty key gives the image's own background,
// any other key names one. Final loads take the full image with an error handler; the other kinds
// take the ready bitmap.
std::shared_ptr<pmvImage::Dib> CPage::HolderBackground(const QString& imageKey, const QString& backgroundKey,
                                                       int kind) {
    const bool final = kind == PageImageFinal;
    if (backgroundKey == QLatin1String(kNoBackground))
        return nullptr;
    if (backgroundKey.isEmpty()) {
        if (!final)
            return m_document->GetImageBackgroundBitmap(imageKey);
        OnErrorAbortRetryIgnore ask;
        return m_document->GetImageBackgroundImage(imageKey, ask);
    }
    if (!final)
        return m_document->GetBackgroundBitmap(backgroundKey, int(BackgroundBitmapForm::Processed));
    OnErrorAbortRetryIgnore ask;
    return m_document->GetBackgroundImage(backgroundKey, ask);
}

void CPage::StoreFinalImage(pmvImage::IImage& image, const QString& imageKey,
                            const std::shared_ptr<pmvImage::Dib>& bitmap, int mode) {
    image.setNamedValue(QLatin1String(kIdProperty), VARIANT::FromBstr(imageKey));
    const bool hasFile = m_document->HasImageFile(imageKey);
    // A working bitmap gets no file reference, since its pixels do not come from the stored file.
    if (mode != FinalImageWorking && hasFile) {
        const QString path = m_document->ResolveImageFile(imageKey);
        if (!path.isEmpty())
            image.setNamedValue(QLatin1String(kReferenceProperty), VARIANT::FromBstr(path));
    }
    // The storage takes precedence: while one is set, the folder is not used. The folder receives
    // only images without a stored file, as the others can be reached by their reference.
    if (m_imageStorage) {
        StoreIntoStorage(imageKey, bitmap);
    } else if (m_imageFolder && !hasFile) {
        image.setNamedValue(QLatin1String(kFileProperty), VARIANT::FromBstr(WriteImageFile(imageKey, *bitmap)));
    }
}

void CPage::StoreIntoStorage(const QString& imageKey, const std::shared_ptr<pmvImage::Dib>& bitmap) {
    if (m_imageStorage->hasStream(imageKey))
        return; // written for an earlier page of the run
    m_imageStorage->writeStream(imageKey, pmvImage::saveToStream(bitmap));
}

QString CPage::WriteImageFile(const QString& imageKey, const pmvImage::Dib& bitmap) {
    // The key becomes part of a path, so anything but digits is refused before the path is built.
    // Key 42 gives 42.jpg in the run's folder.
    if (!IsPlainId(imageKey))
        throw CMyException(E_INVALIDARG, QStringLiteral("An image id is not a plain number: %1").arg(imageKey));
    const QString path = QDir(m_imageFolder->path()).filePath(imageKey + QStringLiteral(".jpg"));
    // The folder is this run's own: a file there was written for this image
    // earlier in the run.
    if (!QFileInfo::exists(path))
        bitmap.saveFile(path, pmvImage::FormatJpeg, 0, 2);
    return path;
}

// Gives a background as a picture of its own, without mask or crop, under a key made from the
// background key and the kind. Null without a document or when the background has no bitmap.
std::shared_ptr<pmvImage::IImage> CPage::LoadBackground(const QString& backgroundKey, int kind) {
    if (!m_document)
        return nullptr;
    std::shared_ptr<pmvImage::Dib> bitmap;
    if (kind == PageImageFinal) {
        OnErrorAbortRetryIgnore ask;
        bitmap = m_document->GetBackgroundImage(backgroundKey, ask);
    } else {
        bitmap = m_document->GetBackgroundBitmap(backgroundKey, int(BackgroundBitmapForm::Processed));
    }
    if (!bitmap)
        return nullptr;
    pmvImage::BitmapImageParameters parameters;
    parameters.size1 = 1;
    parameters.size2 = 1;
    const std::shared_ptr<pmvImage::IImage> image =
            pmvImage::CreateImageFromBitmap(bitmap, nullptr, nullptr, parameters);
    image->setKey(BackgroundImageKey(backgroundKey, kind));
    return image;
}

std::shared_ptr<pmvImage::Dib> CPage::GetPageImage(const QString& imageKey) {
    if (!m_document || !m_document->IsImage(imageKey))
        return nullptr;
    // In working mode the job's bitmap is returned as it is, and the stored file is not rendered.
    if (FinalModeFor(imageKey) == FinalImageWorking)
        return m_document->GetImageBitmap(imageKey, int(ImageBitmapForm::Keyed));
    try {
        std::shared_ptr<pmvImage::Dib> bitmap = m_document->RenderImage(imageKey);
        if (bitmap)
            bitmap->prepare(1, 2);
        return bitmap;
    } catch (const CMyException& error) {
        const HRESULT hr = error.GetHResult();
        // Only the two file errors are reworded to name the image's path. The code stays the same,
        // so callers can still tell them apart; any other error passes unchanged.
        if (hr != kBitmapFileNotFound && hr != kBitmapFileUnreadable)
            throw;
        const char* text = hr == kBitmapFileNotFound ? kCannotFindBitmapFile : kCannotOpenBitmapFile;
        throw CMyException(hr, QString::fromLatin1(text).arg(m_document->GetImagePathFileName(imageKey)));
    }
}

std::shared_ptr<pmvImage::Dib> CPage::GetPageImageCovering(const QString& imageKey, const QSizeF& pixels) {
    if (!m_document || !m_document->IsImage(imageKey))
        return nullptr;
    // Covers the size whichever way the picture turns.
    const auto neededFor = [pixels](QSize full) {
        // An empty size goes back unchanged, as the ratios below would divide by zero.
        if (full.width() < 1 || full.height() < 1)
            return full;
        const double w = full.width(), h = full.height();
        // The largest of the four ratios covers the cover size both upright and turned. For a
        // cover of 512 by 256 and a picture of 2048 by 4096 they are 0.25, 0.0625, 0.125 and
        // 0.125, so the result is 512 by 1024. The factor is not capped at 1: a picture smaller
        // than the cover gives a size above its own.
        const double k = std::max({pixels.width() / w, pixels.height() / h, pixels.width() / h, pixels.height() / w});
        return QSize(static_cast<int>(std::ceil(w * k)), static_cast<int>(std::ceil(h * k)));
    };
    try {
        return m_document->RenderImageCovering(imageKey, neededFor);
    } catch (const CMyException& error) {
        const HRESULT hr = error.GetHResult();
        if (hr != kBitmapFileNotFound && hr != kBitmapFileUnreadable)
            throw;
        const char* text = hr == kBitmapFileNotFound ? kCannotFindBitmapFile : kCannotOpenBitmapFile;
        throw CMyException(hr, QString::fromLatin1(text).arg(m_document->GetImagePathFileName(imageKey)));
    }
}

void CPage::SetImageStorage(std::shared_ptr<pmvImage::Storage> storage) {
    m_imageStorage = std::move(storage);
}

void CPage::SetImageFileFolder(std::shared_ptr<const QTemporaryDir> folder) {
    // Shared ownership keeps the folder on disk while a page may still write to it, since a
    // QTemporaryDir by default removes its folder when destroyed.
    m_imageFolder = std::move(folder);
}

void CPage::RethrowHolderFailure() {
    if (!m_holderFailure)
        return;
    std::exception_ptr failure;
    // The member is emptied before the throw, so the failure is reported once and the next render
    // starts without it.
    std::swap(failure, m_holderFailure);
    std::rethrow_exception(failure);
}

QString CorrectionsText(int intensity, int contrast, int red, int green, int blue, int saturation) {
    const auto signedNumber = [](int value) {
        // Only positive numbers need a sign added: 7 gives +7, 0 stays 0 and -3 brings its own
        // minus.
        return value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
    };
    return QStringLiteral("I%1/C%2/R%3/G%4/B%5/S%6")
            .arg(signedNumber(intensity), signedNumber(contrast), signedNumber(red), signedNumber(green),
                 signedNumber(blue), signedNumber(saturation));
}
