#pragma once
// The client of the ordering portal as the options describe it: its
// address, account and password (YxoPortalUrl, YxoPortalUsername,
// YxoPortalPassword), the reply size limit (YxoPortalMaxReplyBytes), how
// long a transfer may go without progress (YxoPortalTimeoutMs) and a request
// in all (YxoPortalDeadlineMs), and the TLS trust beyond the system's
// authorities (YxoPortalCaFile, and the certificate of YxoPortalTrustedHost
// trusted by its SHA-256 digest YxoPortalTrustedSha256, hexadecimal with or
// without colons).
#include "base/net/HttpClient.h"

class COptions;

HttpClient MakePortalClient(const COptions& options);
