/*
 * Shows one order's total, payment, notes and delivery data in a strip of read-only fields. The
 * constructor places the fields from a layout in dialog units and files them in a map by field id,
 * through which later reads and writes go. Showing an order overwrites all the fields, with
 * multi-line text flattened to fit single-line edits. On a resize only the notes and delivery
 * fields change width.
 */
#include "orders/ui/screen/OrderDetailsDlg.h"

#include "controls/grid/GridCtrl.h"
#include "document/orders/OrderRecords.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

namespace {

constexpr int kTemplateWidth = 508; // dialog units
constexpr int kTemplateHeight = 39;

// Dialog units of the template to pixels.
QRect DialogRect(int x, int y, int width, int height) {
    const QSize units = CGridCtrl::DialogBaseUnits();
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height. Multiplying before the integer division keeps precision: with a 6 by 13 base, 508 by
    // 39 units become 762 by 63 pixels.
    return QRect(x * units.width() / 4, y * units.height() / 8, width * units.width() / 4, height * units.height() / 8);
}

// Carriage returns go first, so a CR LF pair gives one separator: "a\r\nb" becomes "a, b".
QString JoinLines(QString text) {
    text.remove(QLatin1Char('\r'));
    return text.replace(QLatin1Char('\n'), QStringLiteral(", "));
}

} // namespace

COrderDetailsDlg::COrderDetailsDlg(QWidget* parent) : QWidget(parent) {
    // The template's layout: the total alone on the left below an etched
    // line's height, the other fields on two lines to its right.
    AddField(kDetailsTotal, DialogRect(4, 21, 72, 12), Qt::AlignRight);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(DialogRect(80, 3, 2, 33));
    AddField(kDetailsDeliveryOption, DialogRect(86, 5, 60, 12));
    AddField(kDetailsPaymentMethod, DialogRect(86, 21, 60, 12));
    AddField(kDetailsPaymentReference, DialogRect(150, 21, 80, 12));
    auto* notesLabel = new QLabel(tr("Notes:"), this);
    notesLabel->setGeometry(DialogRect(150, 7, 30, 10));
    m_notesRect = DialogRect(182, 5, 322, 12);
    AddField(kDetailsNotes, m_notesRect);
    auto* deliveryLabel = new QLabel(tr("Delivery:"), this);
    deliveryLabel->setGeometry(DialogRect(234, 23, 36, 10));
    m_deliveryRect = DialogRect(272, 21, 232, 12);
    AddField(kDetailsDelivery, m_deliveryRect);
    // resizeEvent measures growth against this width, so it is set before the first resize.
    m_templateWidth = TemplateSize().width();
    resize(TemplateSize());
}

QSize COrderDetailsDlg::TemplateSize() {
    return DialogRect(0, 0, kTemplateWidth, kTemplateHeight).size();
}

QLineEdit* COrderDetailsDlg::AddField(OrderDetailsField field, const QRect& rect, Qt::Alignment alignment) {
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setAlignment(alignment | Qt::AlignVCenter);
    edit->setGeometry(rect);
    edit->setObjectName(QString::number(field));
    m_fields.insert(field, edit);
    return edit;
}

void COrderDetailsDlg::SetText(OrderDetailsField field, const QString& text) {
    m_fields.value(field)->setText(text);
    // setText leaves the cursor at the end, which would scroll a long text out of view at its
    // start.
    m_fields.value(field)->setCursorPosition(0);
}

QString COrderDetailsDlg::Text(OrderDetailsField field) const {
    QLineEdit* edit = m_fields.value(field);
    return edit ? edit->text() : QString();
}

// Empty parts are dropped so that no separators double up: a city "Oslo" and phone "555" alone
// give "Oslo, 555".
QString COrderDetailsDlg::DeliveryLine(const OrderRecord& order, const QString& phone) {
    QStringList parts;
    for (const QString& part :
         {JoinLines(order.Address), order.City, order.State, order.Postal, order.CountryCode, order.Email, phone})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(", "));
}

void COrderDetailsDlg::ShowOrder(const OrderRecord& order, const QString& phone) {
    // The number always has two decimals and a point, whatever the locale: 12.5 in USD reads "USD
    // 12.50".
    SetText(kDetailsTotal, QStringLiteral("%1 %2").arg(order.Currency, QString::number(order.GetTotal(), 'f', 2)));
    SetText(kDetailsPaymentMethod, order.PmtMethod);
    SetText(kDetailsPaymentReference, order.PmtReference);
    SetText(kDetailsNotes, JoinLines(order.Notes));
    SetText(kDetailsDelivery, DeliveryLine(order, phone));
    SetText(kDetailsDeliveryOption, order.DeliveryOptionCode);
}

void COrderDetailsDlg::Clear() {
    for (QLineEdit* edit : qAsConst(m_fields))
        edit->clear();
}

void COrderDetailsDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The notes and the delivery line keep their left edges and follow the
    // right edge.
    const int extra = event->size().width() - m_templateWidth;
    // Both widths come from the stored template rectangles, not the current geometry, so repeated
    // resizes don't add up. At 100 pixels over the template width each field is 100 wider; below
    // it, extra is negative and they shrink.
    m_fields.value(kDetailsNotes)->setGeometry(m_notesRect.adjusted(0, 0, extra, 0));
    m_fields.value(kDetailsDelivery)->setGeometry(m_deliveryRect.adjusted(0, 0, extra, 0));
}
