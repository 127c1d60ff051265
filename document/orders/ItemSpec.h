#pragma once
// What one pre-order line ordered: a package code, its copies and, per kind
// of product, the option values that pick the picture. Two shapes: the
// options shape (group name -> option key -> value), stored as the options
// text "<group>key=value,...</group>...", and the product shape (one entry
// per product of the package, with a "%"-separated key text).
#include <QList>
#include <QString>

#include <map>

// The product kinds an item specification knows.
enum ItemSpecKind {
    ItemSpecPortrait = 1,
    ItemSpecComposite = 2,
    ItemSpecGroup = 3,
};

struct ItemSpecProduct {
    int type = 0;
    QString key; // "%"-separated fields
    int copies = 1;

    // Field n of the key (0 first), the whole key for n = -1; empty when the
    // key has fewer fields.
    QString GetValue(int n) const;
};

using ItemSpecOptions = std::map<QString, std::map<QString, QString>>;

struct ItemSpec {
    QList<ItemSpecProduct> products;
    QString label; // carried along, never stored
    QString code;  // the package code
    ItemSpecOptions options;
    int copies = 1;

    ItemSpec() = default;
    // Reads the options text; elements without their closing tag end it.
    static ItemSpec Parse(const QString& label, const QString& code, const QString& text, int copies);

    // The options text: groups and keys in map order, values escaped.
    QString ToString() const;
    // The "%"-separated option values of a kind, without the portrait's
    // template key (a portrait's text starts with "%"); empty for other kinds.
    QString GetKeyString(int kind) const;

    // Folds the product shape into the options shape, same order and length.
    static QList<ItemSpec> ParseList(const QList<ItemSpec>& specs);
};

// The option group of a product kind; empty for other kinds.
QString ItemSpecGroupName(int kind);

// A readable list of the values of a package options text: the contents of
// its elements joined by "; ", stopping at the first that does not close.
QString PackageOptionsText(const QString& text);
