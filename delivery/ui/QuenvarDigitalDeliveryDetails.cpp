/*
 * Builds an empty pane; the parent only goes on to QWidget.
 */
#include "delivery/ui/QuenvarDigitalDeliveryDetails.h"

QuenvarDigitalDeliveryDetails::QuenvarDigitalDeliveryDetails(QWidget* parent) : QWidget(parent) {}
