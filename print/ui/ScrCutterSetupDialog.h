#pragma once
// "SCR Cutter Setup": the SCR cutter's folder, batch-number range, barcode
// side and envelope-line templates. OK checks the numbers, stores the values
// in the process-wide settings (the cutter writes them to the profile when it
// goes); Cancel changes nothing.
#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;

class ScrCutterSetupDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kLowestFrom = 32767;
    static constexpr unsigned kHighestTo = 65530;

    explicit ScrCutterSetupDialog(QWidget* parent = nullptr);

    // Checks and stores the values; stays open with the focus on the first
    // field that fails.
    void accept() override;

private:
    void Browse();
    // The field's number; false (the message shown, the focus on it) when it
    // holds none.
    bool ReadNumber(QLineEdit* edit, unsigned& value);
    void Refuse(const QString& message, QLineEdit* edit);

    QLineEdit* m_path;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QLineEdit* m_next;
    QCheckBox* m_otherSide;
    std::array<QLineEdit*, 4> m_lines;
};

// Lets the SCR cutter open the dialog; called once at start-up.
void RegisterScrCutterSetup();
