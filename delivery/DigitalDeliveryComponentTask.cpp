/*
 * Delivers one component in two stages: the picture is rendered and encoded in memory, then
 * uploaded and recorded. An empty byte array from the first stage means there is nothing to
 * upload, be it after a cancel, a claim held elsewhere or a component already delivered. The
 * cancel flag is looked at between the costly steps, up to the point where the object is stored.
 */
#include "delivery/DigitalDeliveryComponentTask.h"

#include "base/errors/Exception.h"
#include "base/options/Options.h"
#include "base/net/PortalClient.h"
#include "delivery/ComponentPicture.h"
#include "delivery/MakeDeliveryFileName.h"
#include "delivery/storage/S3Parameters.h"
#include "delivery/storage/S3Upload.h"
#include "document/orders/OrderTables.h"
#include "orders/engine/ComponentPages.h"
#include "orders/portal/DeliveryRequests.h"
#include "pages/Page.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QUrl>

CDigitalDeliveryComponentTask::CDigitalDeliveryComponentTask(QString processId, int orderId, int componentId)
    : CDigitalDeliveryTask(std::move(processId), orderId, componentId), m_portal(MakePortalClient(GetOptions())),
      m_storageEndpoint(GetOptions().S3Endpoint), m_storageDeadlineMs(GetOptions().S3UploadDeadlineMs) {}

void CDigitalDeliveryComponentTask::Process() {
    const QByteArray jpeg = RenderJpeg();
    if (jpeg.isEmpty() || IsCancelled())
        return;
    Upload(jpeg);
}

QByteArray CDigitalDeliveryComponentTask::RenderJpeg() {
    if (IsCancelled())
        return {};
    if (!ClaimOrder()) {
        GiveWay();
        return {};
    }
    // Picked from a read made before the claim: another workstation may
    // have delivered the component in between.
    if (ordertables::IsComponentDelivered(Connection(), static_cast<quint32>(ComponentId()))) {
        // Reported as finished although nothing was rendered; the empty return keeps Process from
        // uploading.
        SetProgress(TaskFinished, -1.0f);
        return {};
    }
    // Lets this thread's pending events run, leaving out user input and socket notifiers. The
    // cancel flag is read again afterwards.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    if (IsCancelled())
        return {};

    SetProgress(TaskRendering, -1.0f);
    ComponentPages pages(SharedConnection());
    QString error;
    const std::shared_ptr<CPage> page = pages.Get(QString::number(ComponentId()), &error);
    // The error text is tested first because it says more than the general message below.
    if (!error.isEmpty())
        throw CMyException(E_FAIL, error);
    // A ComponentErrorPage is a page like any other to the renderer; without this test it would be
    // delivered as the customer's picture.
    if (!page || dynamic_cast<ComponentErrorPage*>(page.get()))
        throw CMyException(E_FAIL, QStringLiteral("Rendering error"));
    // The scope needs a name so that it lasts until the function returns and covers the rendering
    // below; a temporary would end on this line.
    const CPage::ScopePtr finalImages = CPage::MakeFinalImageModeScope(page->GetDocument(), FinalImageFromFileCached);
    if (IsCancelled())
        return {};

    const auto componentId = static_cast<quint32>(ComponentId());
    const ComponentOutput output = DecideComponentOutput(ReadComponentOutputRow(Connection(), componentId));
    // The one plan serves both rendering and encoding, so the resolution given to the JPEG is the
    // one the picture was planned with.
    const ComponentBitmapPlan plan = PlanComponentPicture(*page, componentId, output);
    if (IsCancelled())
        return {};
    QImage bitmap = RenderComponentBitmap(*page, plan);
    if (IsCancelled())
        return {};

    SetProgress(TaskSaving, -1.0f);
    return EncodeComponentJpeg(bitmap, plan.resolution);
}

void CDigitalDeliveryComponentTask::Upload(const QByteArray& jpeg) {
    SetProgress(TaskUploading, -1.0f);
    // The cancel flag is set on a local copy of the client, through which the credentials are then
    // requested.
    HttpClient portal = m_portal;
    portal.SetCancelFlag(CancelFlag());
    const S3Credentials credentials = ParseS3Parameters(GetDeliveryStorageParameters(portal));

    QString orderKey;
    QString jobKey;
    GetOrderKeys(orderKey, jobKey);
    if (IsCancelled())
        return;
    // The claim renewed: the upload happens only while this workstation
    // still holds the order.
    if (!ClaimOrder()) {
        GiveWay();
        return;
    }
    if (IsCancelled())
        return;

    const auto componentId = static_cast<quint32>(ComponentId());
    // The file name carries no suffix, unlike the object key below. The new suffix passed there is
    // only an offer: one kept from an unfinished delivery is used again.
    const QString fileName = MakeDeliveryFileName(orderKey, componentId);
    // The key of this delivery of the component: a retry replaces the
    // object a killed or failed run may have left in the bucket.
    const QString objectKey = MakeDeliveryFileName(
            orderKey, componentId, ordertables::ComponentObjectSuffix(Connection(), componentId, NewObjectKeySuffix()));
    S3Upload upload(std::make_shared<QNetworkAccessManager>(), credentials, m_storageEndpoint, objectKey, fileName,
                    S3Content{QByteArrayLiteral("image/jpeg"), jpeg});
    upload.SetCancelFlag(CancelFlag());
    upload.SetDeadline(m_storageDeadlineMs);
    // Cancelled is the one outcome that ends the task here without a result row. Each percentage
    // reported is shown as upload progress.
    if (upload.Put([this](float percent) { SetProgress(TaskUploading, percent); }) == S3Upload::Outcome::Cancelled)
        return;

    // The object is in the bucket now: record it whatever the cancel flag
    // says, or the delivery would be lost.
    ordertables::SaveDeliveredComponent(Connection(), componentId, upload.Url().toString(QUrl::FullyEncoded),
                                        static_cast<quint32>(jpeg.size()));
    // Set last, so that an exception while saving the row cannot leave the component shown as
    // finished.
    SetProgress(TaskFinished, -1.0f);
}

// The failure is stored before it is shown. Once a component counts as failed,
// OrderItem::NextComponent holds it back for kComponentRetrySeconds.
void CDigitalDeliveryComponentTask::OnError(const QString& text) {
    ordertables::SaveComponentFailure(Connection(), static_cast<quint32>(ComponentId()), text);
    SetProgress(TaskError, -1.0f, text);
}
