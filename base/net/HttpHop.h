#pragma once
// One request and its reply through Qt Network, redirects not followed: the
// step HttpClient repeats for each redirect. Verification, the size limit,
// the time-out and the deadline as HttpClient describes them.
#include "base/net/HttpClient.h"
#include "base/net/ReplyWait.h"

#include <QUrl>

struct HttpHop {
    HttpVerb verb = HttpVerb::Get;
    QUrl url;
    HttpRequestBody body;
    QByteArray authorization; // the Authorization header; empty for none
};

struct HttpHopReply {
    HttpResponse response;
    QByteArray location; // the Location header of a redirect; empty for none
};

struct HttpHopLimits {
    qint64 maxBodyBytes = HttpClient::kDefaultMaxBodyBytes;
    int timeoutMs = HttpClient::kTransferTimeoutMs;
    int deadlineMs = HttpClient::kDeadlineMs;  // for the hop in all
    const NetworkCancelFlag* cancel = nullptr; // none: the request is never cancelled
};

// The reply, whatever its status; HttpTransferError when no whole reply came,
// with the reply's status when its head had come.
HttpHopReply RunHttpHop(const HttpHop& hop, const HttpTlsTrust& trust, const HttpHopLimits& limits);
