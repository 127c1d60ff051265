#pragma once
// Job back-end operations of what a job keeps besides its images:
// backgrounds, masks and graphics (each stored once per job under the
// content key of its picture) and the colour space or stored ICC profile of
// each colour-managed image type. Backgrounds and masks are named by their
// row id as decimal text; graphics by their content key.
#include "document/images/BitmapRoutines.h"
#include "document/images/ColorProfileStreams.h"
#include "document/images/ObjectCaches.h"
#include "document/model/StoreTypes.h"

#include <QByteArray>
#include <QString>

#include <map>

// The forms GetBackgroundBitmap gives.
enum class BackgroundBitmapForm : int {
    Source = 0,         // the reduced bitmap as decoded
    Processed = 2,      // through the background cache
    ProcessedAgain = 4, // as Processed
};

// Colour-space codes of an image type.
enum ColorSpaceCode : int {
    kColorSpaceStoredProfile = -2,
    kColorSpaceNone = -1,
    kColorSpaceNotSet = 0,
    kColorSpaceFirstWorking = 1,
    kColorSpaceLastWorking = 9,
};

// BackgroundKey (case-sensitive) to background id.
using BackgroundKeyMap = std::map<QString, QString>;

class ImageResourceOps {
public:
    virtual ~ImageResourceOps() = default;

    // ---- Backgrounds -------------------------------------------------------------
    // Stores a row as given (the portal's backgrounds); no cache changes.
    virtual QString AddBackgroundData(const QString& key, const QString& code, const QString& source,
                                      const QByteArray& image) = 0;
    // The background of the bitmap (key: its content key when empty); the same
    // picture twice gives the same id.
    virtual QString AddBackground(const BitmapPtr& bitmap, const QString& code, const QString& key) = 0;
    // form: a BackgroundBitmapForm; any other throws E_UNEXPECTED.
    virtual BitmapPtr GetBackgroundBitmap(const QString& backgroundId, int form) = 0;
    // The full picture from the auxiliary store or the background's file;
    // throws E_CANNOT_FIND_IMAGE_FILE / E_CANNOT_OPEN_IMAGE_FILE.
    virtual BitmapPtr GetBackgroundImage(const QString& backgroundId) = 0;
    virtual QString GetBackgroundCode(const QString& backgroundId) = 0;
    virtual QString GetBackgroundKey(const QString& backgroundId) = 0;
    virtual IdList GetBackgroundIds() = 0;
    virtual QString FindBackgroundCode(const QString& code) = 0;
    virtual QString FindBackgroundKey(const QString& key) = 0;
    virtual BackgroundKeyMap GetBackgroundKeys() = 0;

    // ---- Masks -------------------------------------------------------------------------
    virtual QString AddMask(const BitmapPtr& picture, const QString& code) = 0;
    // orientation: quarter turns 0..3 (any other leaves the picture unturned).
    virtual BitmapPtr GetMaskImage(const QString& maskId, int orientation, bool fromAuxiliary) = 0;
    // The image's mask turned to the image's orientation; null when its mask is
    // off or it has none. full: the full mask of the auxiliary store.
    virtual BitmapPtr GetImageMaskBitmap(const QString& imageId, bool full) = 0;
    virtual QString GetMaskCode(const QString& maskId) = 0;
    virtual IdList GetMaskKeys() = 0;

    // ---- Graphics -------------------------------------------------------------------------
    // Stores the graphic; its content key. path: where it came from (may be empty).
    virtual QString AddGraphic(const GraphicInfo& graphic, const QString& path) = 0;
    // Stores the picture a name finds in the graphic folders (the name, else
    // with ".JPG", ".JPEG", ".PNG" or ".TIF" appended); its content key, empty
    // when no file is found or it cannot be read.
    virtual QString AddGraphicFile(const QString& name) = 0;
    // A stored graphic by key (preview, or full), else the file the name finds
    // in the graphic folders; the empty record when neither gives one.
    virtual GraphicInfo GetGraphic(const QString& name, bool full) = 0;
    virtual QString GetGraphicSource(const QString& key) = 0;
    virtual QString FindGraphicSourceFile(const QString& key) = 0;
    virtual IdList GetGraphicKeys() = 0;
    // The file a graphic name or path names in the graphic folders; empty
    // when none exists.
    virtual QString FindGraphicFile(const QString& name) = 0;

    // ---- Colour spaces -------------------------------------------------------------------
    virtual int GetColorSpace(int imageType) = 0;
    // False (nothing stored) for kColorSpaceNotSet and kColorSpaceStoredProfile.
    virtual bool SetColorSpace(int colorSpace, int imageType) = 0;
    // The type's stored profile handed to the writer in chunks; false when the
    // type has none or the writer stops.
    virtual bool WriteColorProfile(ColorProfile::ProfileStream& writer, int imageType) = 0;
    // A bare name is looked up in the system's colour folders; false when the
    // file cannot be found or opened.
    virtual bool SetColorProfileFile(const QString& fileName, int imageType) = 0;
    // False, storing nothing, when a read fails.
    virtual bool SetColorProfile(ColorProfileSource& reader, int imageType) = 0;
};
