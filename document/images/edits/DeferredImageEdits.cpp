// The per-image edit settings (own crop, view crops, colour correction,
// chroma key, rotation, marks). A change reaches the cached record and the
// working bitmap at once and waits in the pending-edit map; the deferred
// write flushes one image per tick, in image-id order, and a close or a
// freeze writes all that is left.
#include "base/errors/CurrentException.h"
#include "base/errors/ErrorReport.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"
#include "document/images/records/ChromaText.h"
#include "document/images/ImageEvents.h"
#include "document/images/edits/ImageEdits.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdlib>

using namespace storesql;

namespace {

// A rotation of this many tenths of a degree, either way, is refused.
constexpr int kRotationLimit = 900;
// Goes into the change events as their second argument: the setters here fire without having
// looked that value up.
constexpr int kNotLookedUp = -1;

// The comparison is exact, so a scale of 1.0001 still counts as a real view and gets a row. A
// value with a trim does not count as identity, even at scale 1 and offset 0.
bool IsIdentityView(const ImageCropScale& value) {
    return value.X == 0.0 && value.Y == 0.0 && value.Scale == 1.0 && !value.HasTrim;
}

// An unset mark is written as NULL, which keeps it apart from a mark placed at position 0.
sql::Value MarkValue(const ImageMark& mark) {
    return mark.Unset ? sql::Value() : sql::Value(mark.Position);
}

// The emptiness test is made on the encoded text, and an empty result becomes NULL rather than an
// empty string.
sql::Value ChromaColumn(const QByteArray& text) {
    const QByteArray encoded = EncodeChromaText(text);
    return encoded.isEmpty() ? sql::Value() : sql::Value::FromAnsi(encoded);
}

// Restores the deferral flag on every way out of the flush.
class DeferralScope {
public:
    // m_previous is initialised from the flag before the constructor body overwrites it. Setting
    // the flag any earlier would lose the value to restore.
    DeferralScope(bool& flag, bool value) : m_flag(flag), m_previous(flag) { flag = value; }
    ~DeferralScope() { m_flag = m_previous; }

private:
    // Held by reference, so the flag must outlive the scope object.
    bool& m_flag;
    bool m_previous;
};

} // namespace

// Finds the image's entry or creates it, and asks for a flush each time. Several setters share one
// entry: each fills in its own value and adds its bit to Flags, and the flush writes just the
// parts whose bit is set.
PendingImageEdit& ImageEdits::PendingEdit(const QString& imageId) {
    m_context.ScheduleFlush();
    return m_editState.pendingEdits[imageId];
}

// Returns the former setting so that a caller can put it back. Switching deferral off does not
// write what is already waiting; those entries stay in the map until a flush.
bool ImageEdits::SetDeferImageEdits(bool defer) {
    const bool previous = m_editState.deferImageEdits;
    m_editState.deferImageEdits = defer;
    return previous;
}

// Forgets the waiting edits without writing them, along with the image's waiting match write. The
// cached record is not set back here.
void ImageEdits::DropPendingImageWrites(const QString& imageId) {
    m_editState.pendingEdits.erase(imageId);
    m_matching.DropPendingMatchWrite(imageId);
}

// ---- Own crop and views ---------------------------------------------------------------

void ImageEdits::SetImageCropScale(const QString& imageId, const ImageCropScale& value, const QString& viewKey) {
    // With a view key, value is the crop as seen in that view, while a view is stored relative to
    // the image's own crop: offsets as differences, scale as a ratio. With an own crop of X 0.1
    // and scale 2, a wanted X 0.3 and scale 3 give a view of X 0.2 and scale 1.5.
    if (!viewKey.isEmpty()) {
        const ImageCropScale own = GetImageViewCropScale(imageId, QString());
        ImageCropScale view;
        view.Normalise(value.X - own.X, value.Y - own.Y, value.Scale / own.Scale);
        SetImageView(imageId, viewKey, view);
        return;
    }
    // Read once, so that the choice between queueing and writing and the later choice to fire the
    // event cannot disagree.
    const bool deferred = m_editState.deferImageEdits;
    // The result is not used. The call stands before any change, so if it throws, nothing has been
    // queued, written or cached.
    m_records.GetImageInfo(imageId);
    if (deferred) {
        PendingImageEdit& pending = PendingEdit(imageId);
        // A later crop replaces the one still waiting, so a drag with many steps ends in a single
        // UPDATE with the last value.
        pending.CropValue = value;
        pending.Flags |= PendingImageEdit::Crop;
    } else {
        // Writes scale and offsets; the trim columns of the row are left as they are.
        auto update = m_statements->Prepare("UPDATE Images SET Scale=?,CropX=?,CropY=? WHERE ImageID=?");
        BindAll(*update, {sql::Value(value.Scale), sql::Value(value.X), sql::Value(value.Y), IdOrNull(imageId)});
        update->Execute();
    }
    // Comes after the UPDATE: when the direct write throws, the cached record keeps its old crop.
    m_records.SetCachedCrop(imageId, value);
    // The event belongs to the moment of the change. The flush calls this same setter with
    // deferral off, so listeners are not told a second time when the value reaches the database. A
    // direct write by another caller fires no event here either.
    if (deferred) {
        ImageCropScaleChangeEvent changed(imageId, kNotLookedUp, true, QString());
        FireEvent(changed);
    }
}

void ImageEdits::SetImageView(const QString& imageId, const QString& viewKey, const ImageCropScale& value) {
    // The two setters call each other, but without a loop: an empty key goes to the own-crop path,
    // which does not come back here.
    if (viewKey.isEmpty()) {
        SetImageCropScale(imageId, value, QString());
        return;
    }
    const bool deferred = m_editState.deferImageEdits;
    m_records.GetImageInfo(imageId);
    if (deferred) {
        PendingImageEdit& pending = PendingEdit(imageId);
        // Waiting views are kept by view key, so changes to two views of one image both survive
        // until the flush, while a second change to the same view replaces the first.
        pending.ViewValues[viewKey] = value;
        pending.Flags |= PendingImageEdit::Views;
    } else if (IsIdentityView(value)) {
        // An identity view is represented by having no row. Deleting a row that does not exist is
        // no error, so no check is needed first.
        auto remove = m_statements->Prepare("DELETE FROM ImageViews WHERE ImageViewID=? AND ImageID=?");
        BindAll(*remove, {IdOrNull(viewKey), IdOrNull(imageId)});
        remove->Execute();
    } else {
        // One statement serves a new and an existing view, provided the table has a unique key
        // that the view and image ids hit. The placeholder ?:5 stands for the five values bound
        // below, in column order.
        auto upsert = m_statements->Prepare(
                "INSERT INTO ImageViews (ImageViewID,ImageID,Scale,CropX,CropY) VALUES (?:5) ON DUPLICATE KEY UPDATE "
                "Scale=VALUES(Scale),CropX=VALUES(CropX),CropY=VALUES(CropY)");
        BindAll(*upsert, {IdOrNull(viewKey), IdOrNull(imageId), sql::Value(value.Scale), sql::Value(value.X),
                          sql::Value(value.Y)});
        upsert->Execute();
    }
    m_records.SetCachedViewCrop(imageId, viewKey, value);
    if (deferred) {
        // Two events go out for one change, the view event first and then the crop event, both
        // with the view key. The own-crop path sends its crop event with an empty key.
        ImageViewChangeEvent view(imageId, kNotLookedUp, true, viewKey);
        FireEvent(view);
        ImageCropScaleChangeEvent crop(imageId, kNotLookedUp, true, viewKey);
        FireEvent(crop);
    }
}

void ImageEdits::AdjustImagesCropScale(const IdList& imageIds, const ImageCropScale& change) {
    for (const QString& imageId : imageIds) {
        // A copy, so the cached record changes through SetImageCropScale and not behind its back.
        ImageCropScale own = m_records.GetImageInfo(imageId).Crop;
        // Offsets add up and scales multiply: an own scale of 1.2 with a change of 1.5 asks for
        // 1.8, and X 0.1 with a change of -0.3 asks for -0.2. The outcome of SetIfValid is not
        // looked at, so the setter below runs for each image in either case.
        own.SetIfValid(own.X + change.X, own.Y + change.Y, own.Scale * change.Scale);
        SetImageCropScale(imageId, own, QString());
    }
}

// A named view is not adjusted on its own: the images' own crop moves, which
// every view follows.
void ImageEdits::AdjustImagesView(const IdList& imageIds, const QString&, const ImageCropScale& change) {
    AdjustImagesCropScale(imageIds, change);
}

// ---- Colour correction and chroma key -------------------------------------------------

void ImageEdits::SetImageColorCorrection(const QString& imageId, const ImageColorCorrection& value) {
    const bool deferred = m_editState.deferImageEdits;
    m_records.GetImageInfo(imageId);
    if (deferred) {
        PendingImageEdit& pending = PendingEdit(imageId);
        pending.ColorCorrectionValue = value;
        pending.Flags |= PendingImageEdit::ColorCorrection;
    } else {
        // All six columns are written together, so value must be the complete correction and not a
        // difference.
        auto update = m_statements->Prepare("UPDATE Images SET CcRed=?,CcGreen=?,CcBlue=?,CcIntensity=?,CcContrast=?,"
                                            "CcSaturation=? WHERE ImageID=?");
        BindAll(*update,
                {sql::Value(value.Red), sql::Value(value.Green), sql::Value(value.Blue), sql::Value(value.Intensity),
                 sql::Value(value.Contrast), sql::Value(value.Saturation), IdOrNull(imageId)});
        update->Execute();
    }
    m_records.SetCachedColorCorrection(imageId, value);
    m_records.GetImageCache().SetColorCorrection(imageId, value);
    if (deferred) {
        ImageColorCorrectChangeEvent changed(imageId, kNotLookedUp, true);
        FireEvent(changed);
    }
}

void ImageEdits::AdjustImagesColorCorrection(const IdList& imageIds, const ImageColorCorrection& change) {
    for (const QString& imageId : imageIds) {
        // A reference into the cached record. The sum is built as a separate object before the
        // setter starts, so the setter's update of the cache cannot disturb the values being
        // added.
        const ImageColorCorrection& own = m_records.GetImageInfo(imageId).ColorCorrection;
        // Each channel is a plain sum, 10 and a change of 5 giving 15; no limit is applied at this
        // point.
        SetImageColorCorrection(imageId, ImageColorCorrection(own.Red + change.Red, own.Green + change.Green,
                                                              own.Blue + change.Blue, own.Intensity + change.Intensity,
                                                              own.Contrast + change.Contrast,
                                                              own.Saturation + change.Saturation));
    }
}

void ImageEdits::SetImageChromaKey(const QString& imageId, const ImageCacheParams& value) {
    const bool deferred = m_editState.deferImageEdits;
    m_records.GetImageInfo(imageId);
    if (deferred) {
        PendingImageEdit& pending = PendingEdit(imageId);
        pending.ChromaKeyValue = value;
        pending.Flags |= PendingImageEdit::ChromaKey;
    } else {
        const QByteArray opaque = ImageCacheParams::FormatRects(value.Opaque).toUtf8();
        const QByteArray garbage = ImageCacheParams::FormatRects(value.Garbage).toUtf8();
        // The row goes when it would hold nothing. A key that is switched off but still has a
        // profile or rectangles keeps its row with IsOn 0, so those settings are there when it is
        // switched on again.
        if (!value.IsSwitchedOn() && value.Profile.isEmpty() && opaque.isEmpty() && garbage.isEmpty()) {
            auto remove = m_statements->Prepare("DELETE FROM ImageChromaKeys WHERE ImageID=?");
            remove->BindValue(0, IdOrNull(imageId));
            remove->Execute();
        } else {
            auto upsert = m_statements->Prepare(
                    "INSERT INTO ImageChromaKeys (ImageID,IsOn,Profile,Opaque,Garbage) VALUES (?:5) ON DUPLICATE "
                    "KEY UPDATE IsOn=VALUES(IsOn),Profile=VALUES(Profile),Opaque=VALUES(Opaque),"
                    "Garbage=VALUES(Garbage)");
            BindAll(*upsert, {IdOrNull(imageId), sql::Value(static_cast<short>(value.IsSwitchedOn() ? 1 : 0)),
                              ChromaColumn(value.Profile), ChromaColumn(opaque), ChromaColumn(garbage)});
            upsert->Execute();
        }
    }
    // The record and the image cache take the key separately; updating one alone would leave the
    // settings and the working bitmap in disagreement.
    m_records.SetCachedChromaKey(imageId, value);
    m_records.GetImageCache().SetChromaKey(imageId, value);
    if (deferred) {
        ImageChromaKeyChangeEvent changed(imageId, kNotLookedUp, true);
        FireEvent(changed);
    }
}

// The images are handled one by one. If one throws, those before it keep the new key and those
// after it are not touched.
void ImageEdits::SetImagesChromaKey(const IdList& imageIds, const ImageCacheParams& value) {
    for (const QString& imageId : imageIds)
        SetImageChromaKey(imageId, value);
}

// ---- Rotation and marks ------------------------------------------------------------------

void ImageEdits::RotateImage(const QString& imageId, int change) {
    // The change is relative to the current rotation, in tenths of a degree.
    const int rotation = m_records.GetImageRotation(imageId) + change;
    // A turn that reaches the limit is dropped whole, not cut down to fit, and without an event:
    // from 850, a change of 49 gives 899 and is taken, while 50 gives 900 and does nothing.
    if (std::abs(rotation) >= kRotationLimit)
        return;
    const bool deferred = m_editState.deferImageEdits;
    m_records.GetImageInfo(imageId);
    if (deferred) {
        PendingImageEdit& pending = PendingEdit(imageId);
        // The resulting rotation is queued, not the change. Turns of 10 and then 20 from 0 leave
        // 30 waiting, so a single write is enough.
        pending.RotationValue = rotation;
        pending.Flags |= PendingImageEdit::Rotation;
    } else {
        auto update = m_statements->Prepare("UPDATE Images SET Rotate=? WHERE ImageID=?");
        BindAll(*update, {sql::Value(rotation), IdOrNull(imageId)});
        update->Execute();
    }
    m_records.SetCachedRotation(imageId, rotation);
    m_records.GetImageCache().SetRotation(imageId, rotation);
    if (deferred) {
        ImageRotationChangeEvent changed(imageId, kNotLookedUp, true);
        FireEvent(changed);
    }
}

void ImageEdits::RotateImages(const IdList& imageIds, int change) {
    for (const QString& imageId : imageIds)
        RotateImage(imageId, change);
}

void ImageEdits::SetImageMarks(const QString& imageId, const ImageMarks& marks) {
    const bool deferred = m_editState.deferImageEdits;
    m_records.GetImageInfo(imageId);
    if (deferred) {
        PendingImageEdit& pending = PendingEdit(imageId);
        // The three marks wait and are written as one set, so a caller who changes one must pass
        // the other two as they are.
        pending.MarksValue = marks;
        pending.Flags |= PendingImageEdit::Marks;
    } else {
        auto upsert = m_statements->Prepare("INSERT INTO ImageMarks (ImageID,Head,Feet,Navel) VALUES (?:4) ON "
                                            "DUPLICATE KEY UPDATE Head=VALUES(Head),Feet=VALUES(Feet),"
                                            "Navel=VALUES(Navel)");
        BindAll(*upsert, {IdOrNull(imageId), MarkValue(marks.Head), MarkValue(marks.Feet), MarkValue(marks.Navel)});
        upsert->Execute();
    }
    m_records.SetCachedMarks(imageId, marks);
    if (deferred) {
        ImageMarksChangeEvent changed(imageId, kNotLookedUp, true);
        FireEvent(changed);
    }
}

// ---- The flush ----------------------------------------------------------------------------

bool ImageEdits::FlushDeferredImageEdits() {
    ObjectIdMap<PendingImageEdit>& pending = m_editState.pendingEdits;
    // False means that there is nothing left to write; true, at the end, asks for another call.
    if (pending.empty())
        return false;
    {
        // With deferral off, the setters below write to the database. Left on, they would put the
        // same edits back into the map that is being emptied.
        DeferralScope immediate(m_editState.deferImageEdits, false);
        // The id and the edit are copied, so neither depends on the map entry while the setters
        // run and the entry is erased.
        const QString imageId = pending.begin()->first;
        const PendingImageEdit edit = pending.begin()->second;
        if (edit.Flags & PendingImageEdit::Crop)
            SetImageCropScale(imageId, edit.CropValue, QString());
        // The waiting views are already relative to the own crop, so they go to SetImageView.
        // SetImageCropScale with a view key would subtract the own crop a second time.
        if (edit.Flags & PendingImageEdit::Views)
            for (const auto& view : edit.ViewValues)
                SetImageView(imageId, view.first, view.second);
        if (edit.Flags & PendingImageEdit::ColorCorrection)
            SetImageColorCorrection(imageId, edit.ColorCorrectionValue);
        if (edit.Flags & PendingImageEdit::ChromaKey)
            SetImageChromaKey(imageId, edit.ChromaKeyValue);
        // RotateImage expects a change, so the waiting rotation is turned back into one. The
        // cached rotation normally equals it already: 30 waiting and 30 cached give a change of 0,
        // and RotateImage still writes 30.
        if (edit.Flags & PendingImageEdit::Rotation)
            RotateImage(imageId, edit.RotationValue - m_records.GetImageRotation(imageId));
        if (edit.Flags & PendingImageEdit::Marks)
            SetImageMarks(imageId, edit.MarksValue);
        // Erased after the last write. If a setter throws, the entry stays, and a new try may
        // repeat the parts already written, since the rows receive final values and not
        // differences.
        pending.erase(imageId);
    }
    return !pending.empty();
}

void ImageEdits::WriteAllImageEdits() {
    for (;;) {
        // The try stands inside the loop, so a failure ends one image's turn and the rest are
        // still written. Each round removes one entry, by the flush or by the handler, which is
        // what ends the loop.
        try {
            if (!FlushDeferredImageEdits())
                return;
        } catch (...) {
            // An image whose edits cannot be written (deleted meanwhile) must
            // not stop the close: report it once and drop its edits.
            const QString imageId = m_editState.pendingEdits.begin()->first;
            // The failed entry is still the first one, because the flush takes the first and
            // erases it at the end. It is removed before the report; left in place, it would fail
            // again in the next round.
            m_editState.pendingEdits.erase(m_editState.pendingEdits.begin());
            ErrorReporter::Report(
                    {ErrorReporter::ApplicationTitle(),
                     QCoreApplication::translate("ImageStore", "The changes of image %1 could not be saved: %2")
                             .arg(imageId, CurrentException().ToQString()),
                     ReportIcon::Error});
        }
    }
}
