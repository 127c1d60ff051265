#pragma once
// The details pane below the delivery queue; empty for now.
#include <QWidget>

class QuenvarDigitalDeliveryDetails : public QWidget {
    Q_OBJECT

public:
    explicit QuenvarDigitalDeliveryDetails(QWidget* parent = nullptr);
};
