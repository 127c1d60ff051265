#pragma once
// The designer's "Options" sheet: one page, "Grid", with the grid spacing
// of layouts ("absolute" designs) and of designs and items ("abstract"
// ones). OK writes the page into the designer settings in memory (they
// reach the profile at exit); Cancel changes nothing. A field that is not a
// number keeps the sheet open on that field with a message. Controls carry
// their dialog ids as object names ("3283" ...).
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

enum DesignOptionsControl : int {
    IDC_ABSTRACT_SUBDIVISIONS = 3278,
    IDC_ABSTRACT_AUTO = 3279,
    IDC_ABSTRACT_SPACING = 3280,
    IDC_ABSTRACT_UNITS = 3281,
    IDC_ABSOLUTE_SUBDIVISIONS = 3282,
    IDC_ABSOLUTE_AUTO = 3283,
    IDC_ABSOLUTE_SPACING = 3284,
    IDC_ABSOLUTE_UNITS = 3285,
};

class CDesignOptionsGridPpg : public QWidget {
    Q_OBJECT
public:
    explicit CDesignOptionsGridPpg(QWidget* parent = nullptr);
    // Reads the controls into the settings; false (the settings untouched,
    // the message shown, the field focused) when a field is no number.
    bool Apply();

private:
    struct Group {
        QCheckBox* automatic = nullptr;
        QLineEdit* spacing = nullptr;
        QComboBox* units = nullptr;
        QLineEdit* subdivisions = nullptr;
    };
    Group makeGroup(const QString& title, int autoId, int spacingId, int unitsId, int subdivisionsId,
                    const QStringList& units);
    void updateEnabling();

    Group m_absolute;
    Group m_abstract;
};

class CDesignOptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDesignOptionsDlg(QWidget* parent = nullptr);
    void accept() override;
    CDesignOptionsGridPpg* GridPage() const { return m_grid; }

private:
    QTabWidget* m_pages;
    CDesignOptionsGridPpg* m_grid;
};

// Runs the sheet modally; true when it ended with OK.
bool ShowDesignerOptions(QWidget* parent);
