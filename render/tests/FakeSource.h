#pragma once
// A field source for fill tests: text fields by name ("object:name" for a
// qualified one), holder images by field name, pages by holder name, and an
// optional walk over items (an empty item is a gap that ends a row). It
// counts the holder requests it gets.
#include "document/fields/InfoSource.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class FakeSource : public CInfoSource {
public:
    QMap<QString, QString> texts;
    std::map<QString, std::shared_ptr<pmvImage::IImage>> holders; // "" for the unnamed hole
    std::map<QString, CHolderPage*> pages;
    bool multiple = false;
    QStringList items; // the walk; each answers "item" with its text
    QStringList rowNames, rowSuffixes;
    int holderAsks = 0;

    bool GetValue(const QString* object, const QString& field, int, VARIANT& result, int kind) override {
        QString name = object ? *object + QLatin1Char(':') + field : field;
        if (kind == FieldKindHolder) {
            ++holderAsks;
            const auto found = holders.find(name);
            if (found == holders.end())
                return false;
            result = VARIANT::FromUnknown(found->second);
            return true;
        }
        if (m_cursor >= 0 && m_cursor < items.size() && name == QLatin1String("item")) {
            result = VARIANT::FromBstr(items[m_cursor]);
            return true;
        }
        if (!texts.contains(name))
            return false;
        result = VARIANT::FromBstr(texts.value(name));
        return true;
    }
    bool IsMultiple() override { return multiple; }
    void ResetIteration() override {
        m_cursor = -1;
        m_row = 0;
    }
    bool NextItem() override {
        ++m_cursor;
        if (m_cursor > 0 && items[m_cursor - 1].isEmpty())
            ++m_row;
        return m_cursor < items.size();
    }
    bool IsCurrentEmpty() override { return items[m_cursor].isEmpty(); }
    QString GetCurrentRowName() override { return rowNames.value(m_row); }
    QString GetCurrentRowSuffix() override { return rowSuffixes.value(m_row); }
    void EndIteration() override { m_cursor = -1; }
    CHolderPage* QueryHolder(int, const QString& name, const HolderProperties&) override {
        const auto found = pages.find(name);
        return found == pages.end() ? nullptr : found->second;
    }

private:
    int m_cursor = -1;
    int m_row = 0;
};
