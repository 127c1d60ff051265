#pragma once
// Reads the portal's order list (root element YXOOrders) into records, by
// the document's rules: names match exactly, "first" children are read once
// and later ones of the same name ignored, absent values read as empty or 0,
// element texts gather all text and CDATA below the element (text made only
// of white space is dropped, nothing is trimmed).
//
// The reading has limits: a body over the size limit, elements nested
// deeper than the depth limit, more elements than the body's size accounts
// for (the records they make would take more memory than a few times the
// body's size), a document type declaration (and with it any entity
// declaration) or anything that is not well-formed XML refuses the whole
// document with OnlineOrderListError: no record is returned. An empty body,
// or a document whose root element is another, gives an empty list.
#include "orders/portal/OnlineOrders.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

struct OnlineOrderLimits {
    static constexpr qint64 kDefaultMaxBytes = 32 * 1024 * 1024;
    static constexpr int kDefaultMaxDepth = 64;

    qint64 maxBytes = kDefaultMaxBytes;
    int maxDepth = kDefaultMaxDepth;
    // The memory the records may take: this many bytes for each byte of the
    // body, and never less than the least. An element of a few bytes makes
    // a record of hundreds; a list of real orders needs about two.
    qint64 recordBytesPerByte = 4;
    qint64 minRecordBytes = 4 * 1024 * 1024;
};

class OnlineOrderListError : public std::runtime_error {
public:
    explicit OnlineOrderListError(const QString& text);
    QString Text() const { return m_text; }

private:
    QString m_text;
};

online::OrderList ReadOnlineOrderList(const QByteArray& body, const OnlineOrderLimits& limits = OnlineOrderLimits());
