#pragma once
// The body of a reply read as it arrives, and never more of it than a
// limit: the reply holds at most kReplyReadBufferBytes unread (a reply of
// SendOverSocket reads nothing more from its connection while that is
// full), and once the body passes the limit, or its first bytes come with a
// length announced beyond it, the reply is aborted
// (QNetworkReply::OperationCanceledError). So a reply costs at most the
// limit and the buffers, whatever the peer sends and however fast, and the
// start of an over-long body is still there to be shown.
#include <QByteArray>
#include <QMetaObject>
#include <QtGlobal>

class QNetworkReply;

constexpr qint64 kReplyReadBufferBytes = 256 * 1024;

class BoundedReplyBody {
public:
    // Watches the reply from now on: make it right after the request.
    BoundedReplyBody(QNetworkReply& reply, qint64 maxBytes);
    ~BoundedReplyBody();
    BoundedReplyBody(const BoundedReplyBody&) = delete;
    BoundedReplyBody& operator=(const BoundedReplyBody&) = delete;

    // Takes what the reply still holds; call it once the reply has finished.
    void TakeRest() { Take(); }
    bool IsOverLimit() const { return m_overLimit; }
    qint64 MaxBytes() const { return m_maxBytes; }
    // The body; once over the limit, its first MaxBytes() bytes at most.
    const QByteArray& Bytes() const { return m_bytes; }

private:
    void Take();

    QNetworkReply& m_reply;
    qint64 m_maxBytes;
    QByteArray m_bytes;
    bool m_overLimit = false;
    QMetaObject::Connection m_onData;
};
