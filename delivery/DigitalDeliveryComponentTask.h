#pragma once
// CDigitalDeliveryComponentTask: one digital component delivered. On its
// worker thread it builds the component's page (ComponentPages, on the
// task's connection), renders it into an sRGB picture (ComponentPicture) at the
// component's resolution or size, encodes it as JPEG, asks the portal for
// the storage credentials, uploads the picture under the component's object
// key (S3Upload) and records the object's address and size.
//
// The task claims the order before rendering and renews the claim before
// the upload; when another workstation holds the order it gives way, and a
// component delivered meanwhile counts as finished. The object key's suffix
// is made once per delivery of the component and kept until the delivery is
// recorded (ordertables::ComponentObjectSuffix): a retry replaces the object
// a failed or killed upload left, while a delivery again (a resend) takes a
// fresh key and leaves the file the customer's link points to.
//
// A cancel between the steps, or during a portal request or the upload,
// ends the task without a result row; the upload is then done again later
// under the same key. Once the upload has succeeded the row is always
// written: the object is in the bucket and the customer's link must point
// to it.
// A failure records the component as failed with its text (a delivery
// another workstation recorded meanwhile is kept) and shows "Error".
#include "base/net/HttpClient.h"
#include "delivery/DigitalDeliveryTask.h"

#include <QString>

class CDigitalDeliveryComponentTask : public CDigitalDeliveryTask {
public:
    // Main thread: copies the portal's and the storage's options.
    CDigitalDeliveryComponentTask(QString processId, int orderId, int componentId);

protected:
    void Process() override;
    void OnError(const QString& text) override;

private:
    // Steps 1-7: the page rendered and encoded; empty when cancelled.
    QByteArray RenderJpeg();
    // Steps 8-15: credentials, claim renewal, upload and the result row.
    void Upload(const QByteArray& jpeg);

    HttpClient m_portal;
    QString m_storageEndpoint;
    int m_storageDeadlineMs;
};
