#pragma once
// The compound-layout file ("pct"): an XML file naming pack-layout files
// that are printed one after another along a roll of paper, with the cuts
// between them, the paper width and the direction of layout.
#include <QString>
#include <QVector>

#include <cstdint>

struct DesignSource;

enum PaperUnits : std::int32_t {
    PaperInch = 0,
    PaperMillimetre = 1,
};

enum LayoutOrientation : std::int32_t {
    LayoutLeftRight = 0,
    LayoutTopDown = 1,
};

struct PaperRecord {
    std::int32_t units = PaperInch;
    float size = 0; // the paper's width, in its units
    std::int32_t orientation = LayoutLeftRight;

    bool operator==(const PaperRecord& o) const {
        return units == o.units && size == o.size && orientation == o.orientation;
    }
};

// Reads "10.00inch", "10 inch", "254mm", "8.125inch" (the number in the C
// locale). The size is stored as soon as it is read and valid (above 0 as a
// float, and within a float's range); the units only when they are "inch" or
// "mm". False when either is missing or wrong.
bool ParsePaperSize(const QString& text, PaperRecord& record);
// The size and the units name, written so that ParsePaperSize reads back the
// very same float: with two decimals when they hold it ("254.50mm", the form
// of every earlier file), otherwise in the fewest digits that do ("8.125inch",
// "0.001mm").
QString FormatPaperSize(const PaperRecord& record);
// Whether a paper size is one a file can hold: above 0 and finite.
bool IsPaperSizeValid(float size);

class DesignCompoundLayoutFile {
public:
    struct Layout {
        QString file; // relative to the folder
        bool cutAfter = true;
    };

    void Clear();
    // Empties the object for a new file at path; the paper width becomes the
    // height of a new pack layout (10 inches when it has abstract units).
    void New(const QString& path, bool metricUnits);
    // False when the source is not a compound-layout file (the object is
    // then empty). Errors of the source raise CMyException.
    bool Load(const DesignSource& source);
    // Writes the file through a temporary file renamed over the old one and
    // clears modified; on failure the old file and this object's state stay.
    void Save();
    // The file's text, as Save writes it.
    QByteArray ToXml() const;

    bool IsModified() const { return m_modified; }
    const QString& GetFolder() const { return m_folder; }
    const QString& GetName() const { return m_name; }
    const QVector<Layout>& GetLayouts() const { return m_layouts; }
    const QString& GetDescription() const { return m_description; }
    const QString& GetKey() const { return m_key; }
    const QString& GetPriceCode() const { return m_priceCode; }
    const QString& GetSizeCode() const { return m_sizeCode; }
    const QString& GetLimitCode() const { return m_limitCode; }
    const QString& GetDefaultItem() const { return m_defaultItem; }
    const PaperRecord& GetPaperSize() const { return m_paper; }

    void SetDescription(const QString& text);
    void SetKey(const QString& text);
    void SetPriceCode(const QString& text);
    void SetSizeCode(const QString& text);
    void SetLimitCode(const QString& text);
    void SetDefaultItem(const QString& text);
    // Takes the units and the orientation, and the size when it is valid
    // (IsPaperSizeValid); false, the size kept, when it is not.
    bool SetPaperSize(const PaperRecord& paper);
    bool SetCutAfter(int index, bool cutAfter);
    // Inserts before index (at the end when index is not below the count);
    // returns the position taken.
    int SetLayout(int index, const QString& file, bool cutAfter);
    bool RemoveLayout(int index);

private:
    void setText(QString& field, const QString& text);

    bool m_modified = false;
    QString m_folder;
    QString m_name;
    QVector<Layout> m_layouts;
    QString m_description;
    QString m_key;
    QString m_priceCode;
    QString m_sizeCode;
    QString m_limitCode;
    QString m_defaultItem;
    PaperRecord m_paper;
};
