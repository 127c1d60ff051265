/*
 * Uploads one object in two requests: an unsigned HEAD that learns the bucket's region, then a PUT
 * signed for that region. Put drives both, and GetBucketRegion hands it an empty region to signal
 * a cancel. Sign completes the header list, which is then copied to the request unchanged in
 * value. Failures of either request end in Fail, which builds the text and throws.
 */
#include "delivery/storage/S3Upload.h"

#include "base/net/HttpMessages.h"
#include "base/net/NetworkRequest.h"
#include "base/net/SocketReply.h"
#include "delivery/QuenvarDigitalDeliveryException.h"
#include "delivery/storage/S3AnswerText.h"

#include <QNetworkReply>
#include <QNetworkRequest>

// m_address reads the bucket from the member, as the parameter has been moved from by then. This
// needs m_credentials to stay declared before m_address.
S3Upload::S3Upload(std::shared_ptr<QNetworkAccessManager> manager, S3Credentials credentials, const QString& endpoint,
                   const QString& objectKey, QString fileName, S3Content content)
    : m_manager(std::move(manager)), m_credentials(std::move(credentials)),
      m_address(S3Address::Of(endpoint, m_credentials.bucket, objectKey)), m_fileName(std::move(fileName)),
      m_content(std::move(content)) {}

// A blank is encoded and a dot kept: "a b.jpg" ends the value as a%20b.jpg.
QByteArray S3Upload::ContentDisposition(const QString& fileName) {
    return "attachment; filename*=UTF-8''" + fileName.toUtf8().toPercentEncoding("!#$&+^|`");
}

void S3Upload::Fail(const QString& message, const QNetworkReply& reply, const BoundedReplyBody& answer) const {
    QString text = message;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // There is no status when the connection failed before an answer came.
    if (status.isValid())
        text += QStringLiteral(" [%1]").arg(status.toInt());
    // A time-out ends the text: what part of an answer had come by then says nothing.
    const bool timedOut = !answer.IsOverLimit() && reply.error() == QNetworkReply::OperationCanceledError;
    // The limit is tested first, so that an answer given up for its length is not reported as a
    // time-out or by the error text of the reply.
    QString details;
    if (answer.IsOverLimit())
        details = QStringLiteral("The answer is longer than %1 bytes.").arg(answer.MaxBytes());
    else if (timedOut)
        details = QStringLiteral("The server did not answer in time.");
    else if (reply.error() != QNetworkReply::NoError)
        details = reply.errorString();
    if (details.isEmpty())
        details = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (!details.isEmpty())
        text += QLatin1Char(' ') + details;
    // The peer may echo the request, so both secrets are passed on to be taken out of its answer.
    const QString said = S3AnswerText(answer.Bytes(), {m_credentials.secretKey, m_credentials.securityToken});
    if (!said.isEmpty() && !timedOut)
        text += QStringLiteral("\n\n") + said;
    throw QuenvarDigitalDeliveryException(text);
}

QByteArray S3Upload::GetBucketRegion() {
    const QNetworkRequest request =
            MakeNetworkRequest(m_address.bucketRoot, QNetworkRequest::ManualRedirectPolicy, m_timeoutMs);
    const std::unique_ptr<QNetworkReply> reply(SendOverSocket(m_manager.get(), "HEAD", request));
    BoundedReplyBody answer(*reply, kMaxAnswerBytes);
    // Empty means cancelled and nothing else: the other ways without a region throw.
    if (!WaitForReply(*reply, m_cancel, m_deadlineMs))
        return QByteArray();
    answer.TakeRest();
    const QByteArray region = reply->rawHeader("x-amz-bucket-region");
    // The region is taken before the status is looked at, so an error or redirect answer to this
    // unsigned request still serves if it carries the header.
    if (!region.isEmpty())
        return region;
    // Qt reports 404 as an error as well, so this test must come before the general one to give
    // its own text.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 404)
        Fail(QStringLiteral("S3 bucket %1 does not exist.").arg(m_credentials.bucket), *reply, answer);
    if (reply->error() != QNetworkReply::NoError)
        Fail(QStringLiteral("Error connecting to S3 bucket."), *reply, answer);
    Fail(QStringLiteral("AWS request for bucket %1 did not return region code.").arg(m_credentials.bucket), *reply,
         answer);
}

void S3Upload::Sign(const QByteArray& region, const QByteArray& method, const S3Date& date, S3HeaderList& headers,
                    const S3HeaderList& query) const {
    // The token has to be in the list before the signature is made, as it must be signed too.
    if (!m_credentials.securityToken.isEmpty())
        headers.emplace_back("x-amz-security-token", m_credentials.securityToken);
    const S3Signature signature(m_credentials.accessKey, m_credentials.secretKey, region, date, method,
                                m_address.object, headers, query);
    // Added afterwards: S3Signature puts the payload hash among the signed headers itself, and
    // Authorization cannot cover itself.
    headers.emplace_back("x-amz-content-sha256", signature.PayloadHash());
    headers.emplace_back("Authorization", signature.Authorization());
}

S3Upload::Outcome S3Upload::Put(const std::function<void(float)>& progress) {
    QNetworkRequest request = MakeNetworkRequest(m_address.object, QNetworkRequest::ManualRedirectPolicy, m_timeoutMs);
    // One date serves both the x-amz-date header and the signature; taking the time twice could
    // make them disagree.
    const S3Date date = m_fixedDate.amzDate.isEmpty() ? S3Date::Now() : m_fixedDate;
    S3HeaderList headers;
    if (!m_content.type.isEmpty())
        headers.emplace_back("Content-Type", m_content.type);
    headers.emplace_back("x-amz-date", date.amzDate);
    headers.emplace_back("Content-Disposition", ContentDisposition(m_fileName));

    const QByteArray region = GetBucketRegion();
    if (region.isEmpty())
        return Outcome::Cancelled;
    Sign(region, "PUT", date, headers, S3HeaderList());
    for (const auto& [name, value] : headers)
        request.setRawHeader(name.toLower(), value);

    const std::unique_ptr<QNetworkReply> reply(SendOverSocket(m_manager.get(), "PUT", request, m_content.bytes));
    BoundedReplyBody answer(*reply, kMaxAnswerBytes);
    float last = 0.0f;
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, [&](qint64 sent, qint64 total) {
        // Qt can report a total of 0, which would divide by zero. Otherwise 32768 of 65536 bytes
        // gives 50.
        if (total == 0)
            return;
        last = float(sent) / float(total) * 100.0f;
        progress(last);
    });
    const bool finished = WaitForReply(*reply, m_cancel, m_deadlineMs);
    if (!finished)
        return Outcome::Cancelled;
    answer.TakeRest();
    // Comes before the failure check, so the callback reaches 100 for a failed upload too, and is
    // skipped when the transfer already reported it.
    if (last < 100.0f)
        progress(100.0f);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // With redirects left to the caller, Qt reports no error for a 3xx answer, so the status has
    // to be tested separately.
    if (reply->error() != QNetworkReply::NoError || answer.IsOverLimit() || !IsSuccessStatus(status))
        Fail(QStringLiteral("S3 upload failed."), *reply, answer);
    return Outcome::Uploaded;
}
