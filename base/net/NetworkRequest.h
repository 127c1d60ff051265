#pragma once
// The set-up every request of the program's own HTTP traffic shares: always
// from the network, nothing cached, no cookies, no credentials reused from
// an earlier request, the given redirect policy and transfer time-out.
// Callers add their headers.
#include <QNetworkRequest>

class QUrl;

QNetworkRequest MakeNetworkRequest(const QUrl& url, QNetworkRequest::RedirectPolicy redirects, int timeoutMs);
