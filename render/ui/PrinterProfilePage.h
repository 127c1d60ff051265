#pragma once
// The Printer page of "Color Management": the colour profile of the current
// print output, chosen from the printer's own profiles (for a printer) or
// from every installed profile, or browsed for ("Load..."). Printer,
// colour-space and display profiles are offered, for bitmap and PDF files
// only those of RGB data (the pictures they hold); others are left out
// without a message. Entries whose descriptions repeat show their names too.
#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;

// One line of the profile list; a separator has every text empty, the
// "Load..." line only its description.
struct PrinterProfileEntry {
    QString name; // a path, relative to the colour folders where it can be
    QString desc;
    QString dmnd;
    QString dmdd;
    QString cprt;
};

// Answers of AddProfile and SelectProfile below 0.
enum PrinterProfileError : int {
    kProfileNoName = -1,
    kProfileOutOfMemory = -3,
    kProfileTooMany = -4,
    kProfileNotAccessible = -5,
    kProfileNotIcc = -6,
    kProfileWrongClass = -7,
};

class CColorManagementPrinterPpg : public QWidget {
    Q_OBJECT

public:
    explicit CColorManagementPrinterPpg(QWidget* parent = nullptr);

    // The output the profile is for (PrintOutputType), its name (printer or
    // plug-in) and its profile now. Call before Initialise.
    void SetOutput(int outputType, const QString& outputName, const QString& currentProfile);
    // Texts and the list; false when the list could not be made.
    bool Initialise();

    // Inserts the profile before `position` (any other position appends).
    // The index, or a PrinterProfileError.
    int AddProfile(int position, const QString& name, bool anyClass, bool keepOnError);
    int InsertEntry(int position, const PrinterProfileEntry& entry);
    // Selects the entry of that name (the colour folders' relative form,
    // case ignored), adding it before "Load..." when missing.
    int SelectProfile(const QString& name, bool anyClass, bool keepOnError);
    bool FillList(const QString& currentProfile);

    // The chosen profile's name; empty when none.
    QString ChosenProfile() const;
    const std::vector<PrinterProfileEntry>& Entries() const { return m_entries; }
    int CurrentIndex() const { return m_current; }
    QComboBox* ProfileList() const { return m_list; }
    QLabel* Heading() const { return m_heading; }

private:
    // AddProfile with the file already known.
    int AddProfileFile(int position, const QString& name, const QString& path, bool anyClass, bool keepOnError);
    void OnSelectionChanged(int index);
    void ShowEntryTexts();
    void ShowCurrent();
    void Restore(int index);

    std::vector<PrinterProfileEntry> m_entries;
    int m_current = -1;
    int m_outputType = 0;
    QString m_outputName;
    QString m_profile;
    bool m_restoring = false;

    QLabel* m_heading;
    QLabel* m_explanation;
    QComboBox* m_list;
    QLabel* m_path;
    QLabel* m_rights;
};
