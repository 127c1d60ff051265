#pragma once
// Background images fetched from the portal on a thread of their own, one
// after another in the order given, while the import's calling thread does
// its database work. The import takes each one where it would have fetched
// it: the same request, the same bytes or the same failure, each fetch
// taken at most once.
#include "base/net/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class BackgroundPrefetch {
public:
    // The offer and background keys, in the order they are needed; the
    // first fetch starts at once. None: no thread.
    BackgroundPrefetch(const HttpClient& client, const QList<QPair<QString, QString>>& offersAndKeys);
    // Starts no further fetch and waits for the one running.
    ~BackgroundPrefetch();
    BackgroundPrefetch(const BackgroundPrefetch&) = delete;
    BackgroundPrefetch& operator=(const BackgroundPrefetch&) = delete;

    // False when that background was not fetched here, or was taken before.
    // Else waits for its fetch in a local event loop that leaves the
    // operator's input alone, as a request does, and sets the bytes, or
    // throws what the fetch threw.
    bool Take(const QString& offerKey, const QString& backgroundKey, QByteArray* bytes);

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
};
