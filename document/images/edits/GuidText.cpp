#include "document/images/edits/GuidText.h"

#include "document/details/DetailFields.h"

#include <QRandomGenerator>

QString NewGuidText() {
    // 122 random bits from the system's secure source, with the version (4)
    // and variant bits of a random GUID.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray guid(reinterpret_cast<const char*>(words), sizeof words);
    guid[7] = static_cast<char>((guid[7] & 0x0F) | 0x40);
    guid[8] = static_cast<char>((guid[8] & 0x3F) | 0x80);
    return QString::fromLatin1(KeyToText(guid));
}
