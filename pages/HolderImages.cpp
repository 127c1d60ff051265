// Holders on demand: CPage's registration of holders and the filling and
// emptying of their bitmap images.
#include "base/errors/Exception.h"
#include "document/TheDocument.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "pages/ContentKeys.h"
#include "pages/HolderImageParts.h"
#include "pages/HolderSink.h"
#include "platform/ComError.h"

#include <algorithm>

namespace {

// Rethrows the stored failure, because an exception_ptr can only be examined by catching it again.
// E_ABORT may arrive as either CMyException or ComError, so both are checked; any other exception
// type counts as an ordinary failure.
bool IsAbort(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CMyException& error) {
        return error.GetHResult() == E_ABORT;
    } catch (const ComError& error) {
        return error.Error() == E_ABORT;
    } catch (...) {
        return false;
    }
}

} // namespace

// Answers both wanted events. False tells the caller that no picture was filled in: the page has
// gone, the holder is not registered, or loading threw. No exception leaves this method; one that
// must stop the render is parked in the page's m_holderFailure.
bool CPage::HolderSink::Fill(pmvImage::Holder& sender, bool complete) {
    const auto found = m_registrations.find(&sender);
    if (!m_page || found == m_registrations.end())
        return false;
    // Taken as a copy, so nothing below depends on the map entry while the page loads pictures.
    const Registration registration = found->second;
    try {
        // A complete request overrides the registered level: a holder registered with level 2 gets
        // its bitmap alone from wanted, but mask and background as well from wantedComplete.
        m_page->FillHolderBitmap(&sender, registration.imageKey, registration.parameters, registration.kind,
                                 complete ? 0 : registration.extrasLevel);
        return true;
    } catch (...) {
        // The renderer goes on without the picture; an operator's Abort and
        // a final picture that could not be loaded stop the render once it
        // returns (CPage::Render), so no page prints with an empty hole.
        const std::exception_ptr failure = std::current_exception();
        // The first failure is kept and later ones do not replace it. A preview or normal picture
        // that fails for a reason other than an abort is dropped here, and its holder just stays
        // unfilled.
        if (!m_page->m_holderFailure && (registration.kind == PageImageFinal || IsAbort(failure)))
            m_page->m_holderFailure = failure;
        return false;
    }
}

// Serves both released and discarded. The registration stays, so the same holder can be filled
// again later.
void CPage::HolderSink::Release(pmvImage::Holder& sender) {
    if (m_page && IsRegistered(&sender))
        m_page->ReleaseHolderBitmap(sender);
}

// Loads no pixels: it only fixes the crop for the image and view code and leaves the loading to
// the holder's events. An empty key clears the holder and registers nothing, so no event will fill
// it.
void CPage::RegisterHolderImage(const std::shared_ptr<pmvImage::Holder>& holder, int kind, const QString& imageKey,
                                const QString& viewCode, int extrasLevel) {
    if (!holder)
        THROW_HR(E_POINTER);
    if (imageKey.isEmpty()) {
        holder->setImage(nullptr);
        return;
    }
    AdviseHolder(holder, kind, imageKey, CropParameters(m_document->GetImageCropScale(imageKey, viewCode)),
                 extrasLevel);
}

void CPage::AdviseHolder(const std::shared_ptr<pmvImage::Holder>& holder, int kind, const QString& imageKey,
                         const pmvImage::BitmapImageParameters& parameters, int extrasLevel) {
    if (!holder)
        THROW_HR(E_POINTER);
    // A holder carries one registration at a time; Register would silently overwrite the earlier
    // one. Call UnadviseHolder before advising the same holder again.
    if (Sink().IsRegistered(holder.get()))
        THROW_HR(E_UNEXPECTED);
    // Registered before advising, since Fill answers false to an event from a holder it cannot
    // find.
    m_sink->Register(holder.get(), HolderSink::Registration{kind, imageKey, parameters, extrasLevel});
    holder->accessEvents().advise(m_sink);
}

// Null and unregistered holders are ignored; Forget's result ensures that only a holder that had a
// registration is unadvised.
void CPage::UnadviseHolder(const std::shared_ptr<pmvImage::Holder>& holder) {
    if (holder && m_sink && m_sink->Forget(holder.get()))
        holder->accessEvents().unadvise(m_sink.get());
}

// Loads the bitmap, mask and background first and touches the holder afterwards, so a failure in
// any of those loads leaves the holder's image as it was.
void CPage::FillHolderBitmap(pmvImage::Holder* holder, const QString& imageKey,
                             const pmvImage::BitmapImageParameters& parameters, int kind, int extrasLevel) {
    if (!holder)
        THROW_HR(E_POINTER);
    if (imageKey.isEmpty()) {
        holder->setImage(nullptr);
        return;
    }
    std::shared_ptr<pmvImage::Dib> bitmap;
    switch (kind) {
    case PageImagePreview:
        bitmap = m_document->GetImageBitmap(imageKey, int(ImageBitmapForm::KeyedAgain));
        break;
    case PageImageNormal:
        bitmap = m_document->GetImageBitmap(imageKey, int(ImageBitmapForm::Keyed));
        break;
    case PageImageFinal:
        bitmap = GetPageImage(imageKey);
        break;
    default:
        THROW_HR(E_UNEXPECTED);
    }
    std::shared_ptr<pmvImage::Dib> mask;
    std::shared_ptr<pmvImage::Dib> background;
    if (extrasLevel < 2)
        mask = m_document->GetImageMaskBitmap(imageKey, kind == PageImageFinal);
    if (extrasLevel < 1) {
        if (kind == PageImageFinal) {
            OnErrorAbortRetryIgnore ask;
            background = m_document->GetImageBackgroundImage(imageKey, ask);
        } else {
            background = m_document->GetImageBackgroundBitmap(imageKey);
        }
    }
    if (!bitmap)
        THROW_HR(E_FAIL);

    // ReleaseHolderBitmap takes away only the pixels, so a second fill normally finds the
    // BitmapGraphic of the first and reuses it. The key is set only when the graphic is made.
    auto image = std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(holder->image());
    if (!image) {
        image = pmvImage::BitmapGraphic::make();
        image->setKey(BitmapImageKey(imageKey, parameters, kind, extrasLevel));
        holder->setImage(image);
    }
    image->setAdjust(parameters.cropX, parameters.cropY, parameters.scale);
    // The trim is turned to the picture's orientation. With sizes 10 and 15, a 6000 x 4000 picture
    // gets a target of 15 x 10 and a 4000 x 6000 one 10 x 15; a square picture is treated as
    // upright.
    if (parameters.fit) {
        const double larger = std::max(parameters.size1, parameters.size2);
        const double smaller = std::min(parameters.size1, parameters.size2);
        const bool wide = bitmap->width() > bitmap->height();
        image->setTargetSize(wide ? larger : smaller, wide ? smaller : larger, true);
    }
    if (mask)
        image->setMask(mask);
    if (background)
        image->setBackground(background);
    image->setNamedValue(QLatin1String(kIcmTransformName), VARIANT::FromI4(m_document->GetImageType(imageKey)));
    if (kind != PageImageFinal) {
        image->setBitmap(bitmap);
        return;
    }

    image->setNamedValue(QLatin1String(kIdProperty), VARIANT::FromBstr(imageKey));
    const int mode = FinalModeFor(imageKey);
    const bool hasFile = m_document->HasImageFile(imageKey);
    if (mode != FinalImageWorking && hasFile) {
        const QString path = m_document->ResolveImageFile(imageKey);
        if (!path.isEmpty())
            image->setNamedValue(QLatin1String(kReferenceProperty), VARIANT::FromBstr(path));
    }
    // The storage takes precedence over the folder, and the pixels are attached to the image only
    // when neither is set. With a folder, a JPEG is written just for pictures without a file or in
    // FinalImageWorking mode.
    if (m_imageStorage) {
        StoreIntoStorage(imageKey, bitmap); // the pixels travel in the storage
    } else if (!m_imageFolder) {
        image->setBitmap(bitmap);
    } else if (!hasFile || mode == FinalImageWorking) {
        image->setNamedValue(QLatin1String(kFileProperty), VARIANT::FromBstr(WriteImageFile(imageKey, *bitmap)));
    }
}

// Frees the pixels but keeps the graphic in the holder with its crop and named values. Images of
// other types are left alone.
void CPage::ReleaseHolderBitmap(pmvImage::Holder& holder) {
    if (auto image = std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(holder.image()))
        image->setBitmap(nullptr);
}
