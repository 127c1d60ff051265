#pragma once
// The multi-layout file: an XML file naming the pack layouts of which one
// is chosen per family, the one whose image holes fit the family's images.
#include <QString>
#include <QStringList>

struct DesignSource;

class DesignMultiLayoutFile {
public:
    void Clear();
    // Empties the object for a new file at path.
    void New(const QString& path);
    // False when the source is not a multi-layout file (the object is then
    // empty). Errors of the source raise CMyException.
    bool Load(const DesignSource& source);
    // Writes the file through a temporary file renamed over the old one and
    // clears modified; on failure the old file and this object's state stay.
    void Save();
    QByteArray ToXml() const;

    bool IsModified() const { return m_modified; }
    const QString& GetFolder() const { return m_folder; }
    const QString& GetName() const { return m_name; }
    const QStringList& GetLayouts() const { return m_layouts; }
    const QString& GetDescription() const { return m_description; }
    const QString& GetKey() const { return m_key; }

    void SetDescription(const QString& text);
    void SetKey(const QString& text);
    // Inserts before index (at the end when index is not below the count);
    // returns the position taken.
    int SetLayout(int index, const QString& file);
    bool RemoveLayout(int index);

private:
    bool m_modified = false;
    QString m_folder;
    QString m_name;
    QStringList m_layouts;
    QString m_description;
    QString m_key;
};
