#pragma once
// COptionsEmailPpg: the Email page of the Options sheet: the sender and the
// blind copy of the e-mails of digital deliveries whose jobs are not on the
// ordering web site.
#include <QWidget>

class QLineEdit;

class COptionsEmailPpg : public QWidget {
    Q_OBJECT

public:
    explicit COptionsEmailPpg(QWidget* parent = nullptr);

    // Stores the three addresses into the options.
    void Apply();

    QLineEdit* FromNameField() const { return m_fromName; }
    QLineEdit* FromAddressField() const { return m_fromAddress; }
    QLineEdit* BccAddressField() const { return m_bccAddress; }

private:
    QLineEdit* m_fromName;
    QLineEdit* m_fromAddress;
    QLineEdit* m_bccAddress;
};
