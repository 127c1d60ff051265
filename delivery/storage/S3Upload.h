#pragma once
// S3Upload: one object put into the storage bucket the portal names, with
// the portal's temporary credentials; used once. Each request goes over a
// connection of its own (SendOverSocket), through the proxies the network
// access manager given names.
//
// Put asks the bucket's root for its region (HEAD, unsigned, redirects not
// followed), then sends the content with PUT, signed (S3Signature, payload
// unsigned) over Content-Type, x-amz-date, Content-Disposition ("attachment"
// with the download name in RFC 5987 form), the security token when there is
// one, host and x-amz-content-sha256. The PUT follows no redirect either: the
// storage service never moves an upload within its origin, the request
// carries the signature and the token, which no other server may see, and
// the object must be where Url() says. A 3xx answer is a failure.
//
// Each request waits with the event loop of ReplyWait: a cancel flag aborts
// it at once; a transfer without progress for the time-out (60 s unless
// set; the bytes of an answer's head are no progress, SendOverSocket) is
// given up, and so is a request still running at its deadline
// (5 minutes unless set; the "S3UploadDeadlineMs" option in the program),
// however the peer paces its bytes. An answer's body is read as it arrives
// and never more of it than kMaxAnswerBytes: the service answers an upload
// with an empty body or an error document of a few KB, and a longer answer
// (sized, unsized or chunked, however fast it comes) is given up as soon as
// it passes the limit, as too long.
//
// Progress goes to the callback as a percentage; it ends with 100 once, also
// for a failure.
//
// Failures throw QuenvarDigitalDeliveryException: "S3 bucket %1 does not exist." (404 on
// the HEAD), "Error connecting to S3 bucket.", "AWS request for bucket %1
// did not return region code." and "S3 upload failed.", each followed by
// " [<HTTP status>]" when there is one, a blank and the reply's error text
// (or its reason phrase; "The server did not answer in time." for the
// time-out and the deadline, "The answer is longer than <n> bytes." for an
// answer over the limit), and, when the answer has a body and was not cut
// off by the time limits, an empty line and what it says (S3AnswerText). The texts never hold a credential or the
// Authorization value. A bucket, endpoint or object key S3Address refuses
// fails at construction (CMyException E_FAIL), before anything is sent.
#include "base/net/ReplyBody.h"
#include "base/net/ReplyWait.h"
#include "delivery/storage/S3Address.h"
#include "delivery/storage/S3Signature.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

struct S3Credentials {
    QByteArray accessKey;
    QByteArray secretKey;
    QByteArray securityToken; // may be empty
    QString bucket;
};

struct S3Content {
    QByteArray type; // "image/jpeg"
    QByteArray bytes;
};

class S3Upload {
public:
    enum class Outcome { Uploaded, Cancelled };
    static constexpr int kTransferTimeoutMs = 60000;
    static constexpr int kDeadlineMs = 300000;
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;

    S3Upload(std::shared_ptr<QNetworkAccessManager> manager, S3Credentials credentials, const QString& endpoint,
             const QString& objectKey, QString fileName, S3Content content);

    void SetCancelFlag(const NetworkCancelFlag* cancel) { m_cancel = cancel; }
    // How long a transfer may go without progress.
    void SetTransferTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // How long each request may take in all; 0 or less keeps kDeadlineMs.
    void SetDeadline(int milliseconds) { m_deadlineMs = milliseconds > 0 ? milliseconds : kDeadlineMs; }
    // The date the next Put signs with; none: the time of the Put.
    void SetDate(const S3Date& date) { m_fixedDate = date; }

    const QUrl& Url() const { return m_address.object; }

    Outcome Put(const std::function<void(float)>& progress);
    // The bucket's region; empty when cancelled.
    QByteArray GetBucketRegion();
    // Appends the token, x-amz-content-sha256 and Authorization to the headers.
    void Sign(const QByteArray& region, const QByteArray& method, const S3Date& date, S3HeaderList& headers,
              const S3HeaderList& query) const;

    // "attachment; filename*=UTF-8''" and the name's UTF-8 percent-encoded,
    // keeping letters, digits and - . _ ~ ! # $ & + ^ | `.
    static QByteArray ContentDisposition(const QString& fileName);

private:
    [[noreturn]] void Fail(const QString& message, const QNetworkReply& reply, const BoundedReplyBody& answer) const;

    std::shared_ptr<QNetworkAccessManager> m_manager;
    S3Credentials m_credentials;
    S3Address m_address;
    QString m_fileName;
    S3Content m_content;
    const NetworkCancelFlag* m_cancel = nullptr;
    int m_timeoutMs = kTransferTimeoutMs;
    int m_deadlineMs = kDeadlineMs;
    S3Date m_fixedDate;
};
