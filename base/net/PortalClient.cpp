/*
 * Makes a ready HttpClient from the portal options, returned by value with its own copies of the
 * settings.
 */
#include "base/net/PortalClient.h"

#include "base/options/Options.h"

HttpClient MakePortalClient(const COptions& options) {
    HttpClient client(HttpClient::kBasicAuthentication, options.YxoPortalUrl, options.YxoPortalUsername,
                      options.YxoPortalPassword);
    HttpTlsTrust trust;
    trust.caFile = options.YxoPortalCaFile;
    trust.trustedHost = options.YxoPortalTrustedHost;
    QString digest = options.YxoPortalTrustedSha256;
    // A digest written "AB:CD" or "abcd" gives the same two bytes.
    digest.remove(QLatin1Char(':'));
    trust.trustedSha256 = QByteArray::fromHex(digest.trimmed().toLatin1());
    client.SetTlsTrust(trust);
    if (options.YxoPortalMaxReplyBytes > 0)
        client.SetMaxBodyBytes(options.YxoPortalMaxReplyBytes);
    if (options.YxoPortalTimeoutMs > 0)
        client.SetTransferTimeout(options.YxoPortalTimeoutMs);
    // Needs no check for zero, unlike the two limits above: SetDeadline itself falls back to its
    // default.
    client.SetDeadline(options.YxoPortalDeadlineMs);
    return client;
}
