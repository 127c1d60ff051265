/*
 * Two check boxes show and change the delivery settings. A click runs from the box's stateChanged
 * to the int slot, which stores the setting and then emits the bool signal of the same name.
 */
#include "delivery/ui/QuenvarDigitalDeliveryToolsDlg.h"

#include "orders/engine/QuenvarSettings.h"

#include <QCheckBox>
#include <QVBoxLayout>

QuenvarDigitalDeliveryToolsDlg::QuenvarDigitalDeliveryToolsDlg(QWidget* parent)
    : QWidget(parent), m_autoAdd(new QCheckBox(tr("&Automatically add to queue"), this)),
      m_process(new QCheckBox(tr("&Process queue"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_autoAdd);
    layout->addWidget(m_process);
    layout->addStretch(1);
    // Both boxes are set before the connects below, so loading the settings neither writes them
    // back nor emits a signal.
    m_process->setChecked(TheQuenvarSettings().DigitalDeliveryEnabled);
    m_autoAdd->setChecked(TheQuenvarSettings().DigitalDeliveryAutoAdd);
    connect(m_process, &QCheckBox::stateChanged, this, qOverload<int>(&QuenvarDigitalDeliveryToolsDlg::enabledChanged));
    connect(m_autoAdd, &QCheckBox::stateChanged, this, qOverload<int>(&QuenvarDigitalDeliveryToolsDlg::autoAddChanged));
}

bool QuenvarDigitalDeliveryToolsDlg::IsProcessChecked() const {
    return m_process->isChecked();
}

bool QuenvarDigitalDeliveryToolsDlg::IsAutoAddChecked() const {
    return m_autoAdd->isChecked();
}

void QuenvarDigitalDeliveryToolsDlg::enabledChanged(int state) {
    // The state is a Qt::CheckState: Unchecked (0) gives false, Checked (2) gives true.
    const bool on = state != Qt::Unchecked;
    // Stored before the emit, so a directly connected receiver already reads the new setting.
    TheQuenvarSettings().DigitalDeliveryEnabled = on;
    emit enabledChanged(on);
}

void QuenvarDigitalDeliveryToolsDlg::autoAddChanged(int state) {
    const bool on = state != Qt::Unchecked;
    TheQuenvarSettings().DigitalDeliveryAutoAdd = on;
    emit autoAddChanged(on);
}
