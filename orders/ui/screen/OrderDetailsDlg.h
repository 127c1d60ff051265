#pragma once
// COrderDetailsDlg: the read-only strip along the bottom of the order queue.
// With one order selected it shows the order's total, delivery option,
// payment, notes and the delivery contact line; otherwise it is blank. The
// notes and delivery fields stretch with the strip's width.
#include <QMap>
#include <QString>
#include <QWidget>

struct OrderRecord;
class QLineEdit;

// The strip's fields, by their control ids.
enum OrderDetailsField : int {
    kDetailsTotal = 4040,
    kDetailsPaymentMethod = 4041,
    kDetailsPaymentReference = 4042,
    kDetailsNotes = 4043,
    kDetailsDelivery = 4044,
    kDetailsDeliveryOption = 4045,
};

class COrderDetailsDlg : public QWidget {
    Q_OBJECT

public:
    explicit COrderDetailsDlg(QWidget* parent = nullptr);

    // The phone number is the customer's; the order record has none.
    void ShowOrder(const OrderRecord& order, const QString& phone);
    void Clear();

    // The text a field shows.
    QString Text(OrderDetailsField field) const;
    // The strip's size from its template (508 x 39 dialog units).
    static QSize TemplateSize();

    // The delivery line: the address (line feeds as ", "), city, state,
    // postal code, country code, e-mail and phone, the empty ones left out.
    static QString DeliveryLine(const OrderRecord& order, const QString& phone);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* AddField(OrderDetailsField field, const QRect& rect, Qt::Alignment alignment = Qt::AlignLeft);
    void SetText(OrderDetailsField field, const QString& text);

    QMap<int, QLineEdit*> m_fields;
    QRect m_notesRect;
    QRect m_deliveryRect;
    int m_templateWidth = 0;
};
