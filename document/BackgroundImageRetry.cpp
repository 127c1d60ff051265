// The document's full background picture: a file that cannot be found or
// read is reported to the caller's policy, which may try again.
#include "base/errors/Exception.h"
#include "document/TheDocument.h"
#include "document/images/resources/ImageResourceHelpers.h"

#include <QCoreApplication>

BitmapPtr CTheDocument::GetBackgroundImage(const QString& backgroundId, OnError& policy) {
    for (;;) {
        try {
            return Backend().ImageResources().GetBackgroundImage(backgroundId);
        } catch (const CMyException& error) {
            if (error.GetHResult() != E_CANNOT_FIND_IMAGE_FILE && error.GetHResult() != E_CANNOT_OPEN_IMAGE_FILE)
                throw;
            const QString message =
                    QCoreApplication::translate("CTheDocument", "Cannot access background image file %1")
                            .arg(Backend().ImageResources().GetBackgroundCode(backgroundId));
            if (!policy.Retry(message))
                return nullptr;
        }
    }
}
