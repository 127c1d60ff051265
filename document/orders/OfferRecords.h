#pragma once
// The job's offer as the order store reads and writes it: products, package
// lines, packages and the offer, the cached summary of one package, and the
// hash of the text-keyed sets the offer writer uses.
#include "document/orders/OrderCodes.h"
#include "document/orders/OrderRecords.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <map>

struct ProductRecord {
    QString ProductKey;
    QString Code;
    QString Description;
    int Type = 0; // ProductTypeCode
    short UserType = 0;
    QString SubType;
    QString VersionCode;
    int Target = 0;
    QString TemplateKey;
    QString Specialize;
};

// A product line of a package: the product and the line's own values.
struct PackageProductRecord : ProductRecord {
    short LineTarget = 0;
    short Copies = 0;
    short DigitalDPI = 0;
};

struct PackageRecord {
    QString PackageKey;
    QString Code;
    QString Name;
    QVector<PackageProductRecord> Products;
};

struct OfferRecord {
    bool Valid = false;
    QString OfferKey;
    QString Code;
    QString Description;
    QString Currency;
    QVector<PackageRecord> Packages;
    bool IndexStale = false;
    std::map<QString, int, NoCaseTextLess> CodeIndex;

    void AppendPackage(const PackageRecord& package) {
        Packages.append(package);
        IndexStale = true;
    }
    // The position of the first package of the code (any letter case); -1 for none.
    int FindPackage(const QString& code);
};

// The cached summary of one package key.
struct PackageInfo {
    QString Code;
    QString Name;
    QString Text; // "code: name"
    int Sequence = 0;
};

// h = h * 33 + code unit over the text's UTF-16 code units, from 0.
std::uint32_t TextHash(const QString& text);
struct TextHasher {
    std::size_t operator()(const QString& text) const { return TextHash(text); }
};
