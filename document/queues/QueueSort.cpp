#include "document/queues/QueueSort.h"

#include <QCoreApplication>

namespace {

struct PackField {
    const char* label;
    const char* token;
};

// In the order the sort dialog lists them.
constexpr PackField kPackFields[CQueueSort::PackFieldCount] = {
        {QT_TRANSLATE_NOOP("CQueueSort", "[description]"), "{description}"},
        {QT_TRANSLATE_NOOP("CQueueSort", "[size code]"), "{size-code}"},
        {QT_TRANSLATE_NOOP("CQueueSort", "[price code]"), "{price-code}"},
        {QT_TRANSLATE_NOOP("CQueueSort", "[type]"), "{type}"},
        {QT_TRANSLATE_NOOP("CQueueSort", "[added order]"), "{time}"},
        {QT_TRANSLATE_NOOP("CQueueSort", "[printed]"), "{printed}"},
        {QT_TRANSLATE_NOOP("CQueueSort", "[customer]"), "{customer}"},
        {QT_TRANSLATE_NOOP("CQueueSort", "[order]"), "{order}"},
        {QT_TRANSLATE_NOOP("CQueueSort", "[delivery-code]"), "{delivery-code}"},
        {QT_TRANSLATE_NOOP("CQueueSort", "[order-source]"), "{order-source}"},
};

bool IsPackField(int type, int field) {
    return type == CQueueSort::PackType && field >= 0 && field < CQueueSort::PackFieldCount;
}

} // namespace

int CQueueSort::GetTypeCount() const {
    return ExtraTypeCount;
}

QString CQueueSort::GetTypeName(int type) const {
    return type == PackType ? QCoreApplication::translate("CQueueSort", "Pack") : QString();
}

int CQueueSort::GetFieldCount(int type) const {
    return type == PackType ? PackFieldCount : 0;
}

QString CQueueSort::GetFieldName(int type, int field) const {
    return IsPackField(type, field) ? QCoreApplication::translate("CQueueSort", kPackFields[field].label) : QString();
}

QString CQueueSort::GetFieldToken(int type, int field) const {
    return IsPackField(type, field) ? QString::fromLatin1(kPackFields[field].token) : QString();
}
