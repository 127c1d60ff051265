#pragma once
// The row labels of a composite page's names ("Row 1", "Second Row", a fixed
// "Front Row" ...): the designer's fifteen settings, kept on a row-name
// holder of the template, and the list of labels for a number of rows.
// RowNames holds the settings itself; ImageRowNames reads and writes them
// as the holder's properties.
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace pmvImage {
class IImage;
}

struct RowNamesSettings {
    bool On = false;
    int Naming = 0; // a RowNaming style
    int Order = 0;  // kRowOrderFromFront: the last label is row 1; else the first is
    bool BackNameOn = false;
    QString BackName;
    bool FrontNameOn = false;
    QString FrontName;
    bool Override1On = false;
    QString Override1Single;
    bool Override3On = false;
    QString Override3Middle;
    QString ReplaceRow;
    QString Prepend;
    QString Append;
    QString Delimiter = QStringLiteral(": ");

    bool operator==(const RowNamesSettings& other) const;
    bool operator!=(const RowNamesSettings& other) const { return !(*this == other); }
};

// The label styles; any other value labels as RowNamingNumber.
enum RowNaming : int {
    RowNamingNumber = 0,  // "Row 12"
    RowNamingWord = 1,    // "Row Twelve", rows 1 to 19
    RowNamingSuffix = 2,  // "12nd Row": the suffix of the last digit
    RowNamingOrdinal = 3, // "Twelfth Row", rows 1 to 20
};
constexpr int kRowOrderFromFront = 1;

class RowNames {
public:
    virtual ~RowNames();
    virtual RowNamesSettings GetSettings() { return m_settings; }
    virtual void SetSettings(const RowNamesSettings& settings) { m_settings = settings; }

    // The labels from the back row to the front row, decorated; exactly
    // count of them, none for a count below 1 or while the labels are off.
    QStringList BuildRowNames(int count);
    // The label of a row by its index (0: row 1); empty for a row the style
    // has no word for.
    QString GetRowLabel(int index);

private:
    RowNamesSettings m_settings;
};

// The settings as the properties of a template holder ("On", "Naming", ...):
// ints and bools as 16-bit integers, texts as texts. Read once, then kept;
// SetSettings writes the holder and, once read, the kept settings. A
// property that does not convert raises its COM error; so does a missing
// holder (E_POINTER).
class ImageRowNames : public RowNames {
public:
    explicit ImageRowNames(std::shared_ptr<pmvImage::IImage> holder) : m_holder(std::move(holder)) {}
    RowNamesSettings GetSettings() override;
    void SetSettings(const RowNamesSettings& settings) override;

private:
    std::shared_ptr<pmvImage::IImage> m_holder;
    std::optional<RowNamesSettings> m_cache;
};
