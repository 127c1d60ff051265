/*
 * Builds the common base of a request, with Qt's caching, cookie handling and credential reuse
 * switched off, for callers to extend.
 */
#include "base/net/NetworkRequest.h"

#include <QUrl>

QNetworkRequest MakeNetworkRequest(const QUrl& url, QNetworkRequest::RedirectPolicy redirects, int timeoutMs) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Manual keeps Qt from adding credentials it remembers; an Authorization header the caller
    // sets itself is still sent.
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, redirects);
    return request;
}
