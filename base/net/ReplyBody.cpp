#include "base/net/ReplyBody.h"

#include <QNetworkReply>

BoundedReplyBody::BoundedReplyBody(QNetworkReply& reply, qint64 maxBytes) : m_reply(reply), m_maxBytes(maxBytes) {
    m_reply.setReadBufferSize(kReplyReadBufferBytes);
    m_onData = QObject::connect(&m_reply, &QNetworkReply::readyRead, [this] { Take(); });
}

BoundedReplyBody::~BoundedReplyBody() {
    QObject::disconnect(m_onData);
}

void BoundedReplyBody::Take() {
    const qint64 available = m_reply.isOpen() ? m_reply.bytesAvailable() : 0;
    if (available <= 0 || m_overLimit)
        return;
    // The length a HEAD answer announces is the object's: it is judged only
    // with bytes of a body.
    const qint64 announced = m_reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
    const qint64 room = m_maxBytes - m_bytes.size();
    m_bytes += m_reply.read(qMin(available, room));
    if (announced > m_maxBytes || available > room) {
        m_overLimit = true;
        m_reply.abort();
    }
}
