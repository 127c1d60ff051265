#pragma once
// The tool pane of the Digital Delivery screen: "&Automatically add to
// queue" and "&Process queue". They start from the production engine's
// settings DigitalDeliveryAutoAdd and DigitalDeliveryEnabled (kept in the
// profile's section "Quenvar"); a change stores the new state there and is
// announced by the signal of the same name.
#include <QWidget>

class QCheckBox;

class QuenvarDigitalDeliveryToolsDlg : public QWidget {
    Q_OBJECT

public:
    explicit QuenvarDigitalDeliveryToolsDlg(QWidget* parent = nullptr);

    bool IsProcessChecked() const;
    bool IsAutoAddChecked() const;
    QCheckBox* ProcessBox() const { return m_process; }
    QCheckBox* AutoAddBox() const { return m_autoAdd; }

public slots:
    void enabledChanged(int state);
    void autoAddChanged(int state);

signals:
    void enabledChanged(bool on);
    void autoAddChanged(bool on);

private:
    QCheckBox* m_autoAdd;
    QCheckBox* m_process;
};
