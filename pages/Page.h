#pragma once
// CPage: the base of every printable and previewable page. A page answers
// template fields (itself, then the sources attached to it), loads job images
// and backgrounds into template holders with stable content keys, keeps the
// final-image state of its document (FinalImages.h) and draws itself through a
// render device. Page kinds override the table of virtual operations below;
// every operation has a default except the page's size and image.
//
// A page stays on the thread that made it. Held by shared pointers for as
// long as a print run or a preview needs it.
#include "base/archive/Md5.h"
#include "base/archive/ObjectId.h"
#include "document/ObjectRef.h"
#include "document/fields/InfoSource.h"
#include "imaging/Geometry.h"
#include "imaging/persistence/ParseList.h"
#include "imaging/persistence/Records.h"
#include "templates/layouts/CutMarks.h"

#include <QByteArray>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>

#include <exception>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CDesigns;
class CTheDocument;
class DetailsFields;
class DetailsValues;
class RenderDevice;
struct ImageCropScale;

namespace pmvImage {
class Dib;
class Holder;
class IImage;
class Storage;
} // namespace pmvImage

// GetPageTypes of the page kinds.
enum PageType : int {
    PageTypePackage = 1,
    PageTypeComposite = 2,
    PageTypeGroup = 3,
};

// Modes of final images, per kind of the object an image is matched to.
enum FinalImageMode : int {
    FinalImageFromFile = 0,       // rendered from the stored file, carrying its reference
    FinalImageWorking = 1,        // the job's working bitmap, without file reference
    FinalImageFromFileCached = 2, // as FromFile, remembered in the final-image cache
};

// The background key that asks for no background at all, not even the
// image's own.
constexpr char kNoBackground[] = "-";

// Flags of CPage::Render beyond the imaging module's (RenderFinal 1,
// RenderMirror 32).
constexpr int kPageRenderFinal = 0x1;
constexpr int kPageRenderMirror = 0x20;
// The caller has filled the page's paper white already (a preview's paper),
// so the page does not fill it again.
constexpr int kPageRenderOnWhitePaper = 0x40;

// A crop given by the caller instead of the image's stored crop for a view
// (relative-height crops of composites); it takes part in the content key.
struct HolderCrop {
    double x = 0;
    double y = 0;
    double scale = 1;
    bool fit = false;
    std::int32_t width = 1;
    std::int32_t height = 1;
};

using ImageKeySet = ObjectIdSet;
// The contents of the pages of one listing, by page name.
using PageContentsContext = std::map<QString, ImageKeySet>;

class CPage : public CInfoSource, public CHolderPage {
public:
    class FinalImages;
    class FinalImageModeScope;
    class HolderSink;
    using ScopePtr = std::shared_ptr<FinalImageModeScope>;

    explicit CPage(CTheDocument* document);
    ~CPage() override;
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    // ---- The table of page operations --------------------------------------------
    // 16 bytes; zero bytes by default. Page kinds digest a type prefix and
    // their identifying data.
    virtual QByteArray GetHash();
    virtual std::set<int> GetPageTypes() { return {}; }
    virtual ObjectRef GetOwner() { return {}; }
    virtual ObjectRef GetSubject() { return {}; }
    virtual QString GetCaption() { return {}; }
    virtual QString GetName() { return {}; }
    virtual QString GetImageNumber() { return {}; }
    virtual QString GetImageTag() { return {}; }
    virtual QString GetTitle() { return {}; }
    virtual QString GetCorrections() { return {}; }
    virtual QString GetDesignName() { return {}; }
    virtual QString GetDesignDescription() { return {}; }
    virtual QString GetSizeCode() { return {}; }
    virtual QString GetPriceCode() { return {}; }
    virtual QString GetTypeText() { return {}; }
    virtual QString GetTypeDescription() { return {}; }
    virtual bool HasVersions() { return false; }
    virtual bool IsVersionSelected() { return false; }
    virtual bool IsVersionUnselected() { return false; }
    virtual int GetVersionCount() { return 1; }
    // 0 for single-version pages; -1 for no selection on versioned pages.
    virtual int GetSelectedVersion() { return 0; }
    virtual void SelectVersion(int /*index*/) {}
    virtual void SelectVersionFor(const ObjectRef& /*object*/) {}
    virtual void ClearOwner() {}
    virtual void SetOwner(const ObjectRef& /*owner*/) {}
    virtual int GetCopies() { return 1; }
    virtual bool IsValid() { return true; }
    // In inches.
    virtual pmvImage::MeasuredSize GetPageSize() = 0;
    // The page's image of a PageImageKind; null when it has none.
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override = 0;
    virtual bool NeedsPreparation() { return false; }
    virtual void StartPreparation() {}
    virtual bool IsPreparationPending() { return false; }
    virtual bool IsPrepared() { return false; }
    // One step of preparation; step receives the page kind's progress. True
    // while more steps remain.
    virtual bool PrepareStep(int& /*step*/) { return false; }
    virtual void PrepareAll() {}
    virtual CCutMarks GetCutMarks() { return {}; }
    // Composites: the print-job file stores them in layout version 0x300.
    virtual bool IsMultiVersion() { return false; }
    virtual int GetVersionPurpose() { return 0; }
    // Pages that several owners may print from one rendering (group and
    // download pages; a composite without a selected version).
    virtual bool IsShareable() { return false; }
    // Draws the page's image of the kind: the mapped page frame filled
    // white (unless flags say kPageRenderOnWhitePaper), then the image
    // through the device. element is for page kinds that draw parts of
    // themselves (0: the whole page). Throws the render's error, or a
    // failure remembered while holders were filled on demand.
    virtual void Render(RenderDevice& device, int kind, const pmvImage::FrameMapping& mapping,
                        const pmvImage::TPmvFrame& frame, const pmvImage::ClipRecord& clip, int flags, int element);
    // The device pixels of the page's paper: what Render fills white.
    static QRect PaperRect(const pmvImage::FrameMapping& mapping, const pmvImage::TPmvFrame& frame);
    virtual ImageKeySet GetObjects() { return m_usedImages; }
    ImageKeySet GetContents();
    virtual ImageKeySet GetContents(PageContentsContext& context) {
        (void)context;
        return GetObjects();
    }
    virtual void AddInfoSource(std::shared_ptr<CInfoSource> source);
    virtual CDesigns* GetDesigns();

    // ---- The field-source side ----------------------------------------------------
    // The attached sources in order; the first that answers wins. Page kinds
    // answer their own fields first and call this for the rest.
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;
    // The page's own GetValue first, then the attached sources' holder
    // values.
    bool GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field, int flags,
                        VARIANT& result, int kind) override;
    CHolderPage* QueryHolder(int holderKind, const QString& name, const HolderProperties& properties) override;

    // ---- Holder images --------------------------------------------------------------
    // The image object for a template holder: the job image with its mask,
    // crop for the view, and background (the named one; empty: the image's
    // own; "-": none), with a stable content key. An empty image key with a
    // background key gives the background alone. Null when the image key
    // names no image of the job, or it has no pixels.
    std::shared_ptr<pmvImage::IImage> LoadHolderImage(const QString& imageKey, const QString& viewCode,
                                                      const QString& backgroundKey, int kind);
    // The same with the caller's crop in place of the view's.
    std::shared_ptr<pmvImage::IImage> LoadHolderImage(const QString& imageKey, const HolderCrop& crop,
                                                      const QString& backgroundKey, int kind);
    std::shared_ptr<pmvImage::IImage> LoadBackground(const QString& backgroundKey, int kind);
    // The final bitmap of a job image (the working bitmap in mode 1);
    // null when the key names no image.
    std::shared_ptr<pmvImage::Dib> GetPageImage(const QString& imageKey);
    // While a size is set, final pictures of later holder loads decode only
    // as large as covering that many pixels in either orientation (times
    // their crop's zoom): a page of many small holes sets its hole's size at
    // the resolution it prints at. Pictures with a mask, a background or a
    // trim, and pages storing their final images, still load whole. An
    // empty size ends it.
    void SetFinalPictureCover(const QSizeF& pixels) { m_finalPictureCover = pixels; }

    // Final images are stored into the storage, one stream per image id in the
    // bitmap's stand-alone form (print-job files); null stops it. Pages that
    // stand for another page pass it on.
    virtual void SetImageStorage(std::shared_ptr<pmvImage::Storage> storage);
    // Final images of images without a stored file are written as JPEG files
    // "<image id>.jpg" into the folder, which the run made for itself (so
    // nothing of an earlier run is taken for this one's); null stops it.
    virtual void SetImageFileFolder(std::shared_ptr<const QTemporaryDir> folder);

    // ---- Final-image modes ------------------------------------------------------------
    // Switches the document's final-image mode for the scope's life.
    static ScopePtr MakeFinalImageModeScope(CTheDocument* document, int mode);

    // ---- Holders on demand --------------------------------------------------------------
    // Registers the holder to receive the job image's pixels only while it is
    // drawn; an empty image key empties the holder and registers nothing.
    void RegisterHolderImage(const std::shared_ptr<pmvImage::Holder>& holder, int kind, const QString& imageKey,
                             const QString& viewCode, int extrasLevel);
    // E_UNEXPECTED for a holder registered already.
    void AdviseHolder(const std::shared_ptr<pmvImage::Holder>& holder, int kind, const QString& imageKey,
                      const pmvImage::BitmapImageParameters& parameters, int extrasLevel);
    void UnadviseHolder(const std::shared_ptr<pmvImage::Holder>& holder);
    // Puts the job image into the holder now.
    void FillHolderBitmap(pmvImage::Holder* holder, const QString& imageKey,
                          const pmvImage::BitmapImageParameters& parameters, int kind, int extrasLevel);
    // Takes the pixels out of the holder's bitmap image.
    void ReleaseHolderBitmap(pmvImage::Holder& holder);
    // The failure remembered while holders were filled during a render (an
    // operator's Abort, a final image that could not be loaded), which
    // Render throws once it returns; the page forgets it.
    void RethrowHolderFailure();

    // ---- Feeders of page hashes ---------------------------------------------------------
    static void HashDetails(Md5Context& context, const DetailsFields& fields, const DetailsValues& values);
    void HashItem(Md5Context& context, const QString& subjectKey);
    void HashFolder(Md5Context& context, const QString& folderKey);
    void HashImage(Md5Context& context, const QString& imageKey);
    bool HashFinalImageModes(Md5Context& context);

    CTheDocument* GetDocument() const { return m_document; }

protected:
    // The images the page shows; page kinds add to it while building.
    ImageKeySet m_usedImages;
    std::vector<std::shared_ptr<CInfoSource>> m_sources;

    // The document's mode for the kind of the object the image is matched to.
    int FinalModeFor(const QString& imageKey);
    // Whether Render takes the pictures' colour spaces from the document's
    // image types (else every part is sRGB).
    bool m_colourSpacesFromDocument = true;

private:
    struct KeyedCrop;
    std::shared_ptr<pmvImage::IImage> LoadHolderImage(const QString& imageKey, const QString& viewCode,
                                                      const KeyedCrop& crop, const QString& backgroundKey, int kind);
    std::shared_ptr<pmvImage::Dib> HolderBackground(const QString& imageKey, const QString& backgroundKey, int kind);
    // Kind 2: the "id", "reference", storage and file steps of a final image.
    void StoreFinalImage(pmvImage::IImage& image, const QString& imageKey, const std::shared_ptr<pmvImage::Dib>& bitmap,
                         int mode);
    void StoreIntoStorage(const QString& imageKey, const std::shared_ptr<pmvImage::Dib>& bitmap);
    // The final bitmap decoded only as large as covering the pixels.
    std::shared_ptr<pmvImage::Dib> GetPageImageCovering(const QString& imageKey, const QSizeF& pixels);
    QString WriteImageFile(const QString& imageKey, const pmvImage::Dib& bitmap);

    // The document's final-image state and the holders' event sink, made
    // on first use.
    FinalImages& FinalImageState();
    HolderSink& Sink();

    CTheDocument* m_document;
    std::shared_ptr<FinalImages> m_finalImages;
    std::shared_ptr<pmvImage::Storage> m_imageStorage;
    std::shared_ptr<const QTemporaryDir> m_imageFolder;
    std::shared_ptr<HolderSink> m_sink;
    std::exception_ptr m_holderFailure;
    QSizeF m_finalPictureCover;
};

using PagePtr = std::shared_ptr<CPage>;

// The corrections of an image as "I+5/C0/R-3/G0/B0/S0".
QString CorrectionsText(int intensity, int contrast, int red, int green, int blue, int saturation);

// The texts of the final bitmap's file errors; %1 is the image's stored path.
constexpr char kCannotFindBitmapFile[] = "Cannot find bitmap image file %1";
constexpr char kCannotOpenBitmapFile[] = "Cannot open bitmap image file %1";
constexpr HRESULT kBitmapFileNotFound = static_cast<HRESULT>(0x80040202u);
constexpr HRESULT kBitmapFileUnreadable = static_cast<HRESULT>(0x80040203u);
