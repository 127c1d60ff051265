/*
 * Turns a filled EmailRequest into the XML body of the portal's e-mail request. The addressing
 * goes into attributes of the outer element, and the template's variables into named values
 * written by WriteValue. The writer nests elements by call order, so moving a start or end call
 * changes the structure.
 */
#include "delivery/EmailRequest.h"

#include "delivery/MakeDeliveryFileName.h"

#include <QXmlStreamWriter>

namespace {

// The writer escapes the text, so an ampersand or angle bracket in a product name cannot break the
// document. An empty text still writes its element.
void WriteValue(QXmlStreamWriter& writer, const QString& name, const QString& text) {
    writer.writeStartElement(QStringLiteral("value"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeCharacters(text);
    writer.writeEndElement();
}

} // namespace

QByteArray BuildEmailRequest(const EmailRequest& request) {
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setCodec("UTF-8");
    writer.writeStartElement(QStringLiteral("email"));
    writer.writeAttribute(QStringLiteral("fromDisplayName"), request.providerName);
    writer.writeAttribute(QStringLiteral("to"), request.email);
    // An address that is empty or only spaces leaves the attribute out rather than sending a blank
    // one.
    if (!request.replyTo.trimmed().isEmpty())
        writer.writeAttribute(QStringLiteral("from"), request.replyTo);
    if (!request.adviceTo.trimmed().isEmpty())
        writer.writeAttribute(QStringLiteral("bcc"), request.adviceTo);

    writer.writeStartElement(QStringLiteral("template"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("DigitalDelivery"));
    if (!request.language.isEmpty())
        writer.writeAttribute(QStringLiteral("language"), request.language);
    writer.writeStartElement(QStringLiteral("variables"));
    WriteValue(writer, QStringLiteral("providerName"), request.providerName);
    WriteValue(writer, QStringLiteral("orderKey"), request.orderKey);
    WriteValue(writer, QStringLiteral("fullName"), request.fullName);
    writer.writeStartElement(QStringLiteral("list"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("components"));
    // Components keep the request's order; with none, the list is written empty.
    for (const DeliveredComponent& component : request.components) {
        writer.writeStartElement(QStringLiteral("dictionary"));
        WriteValue(writer, QStringLiteral("product"), component.product);
        WriteValue(writer, QStringLiteral("shootKey"), component.shootKey);
        WriteValue(writer, QStringLiteral("shootName"), component.shootName);
        WriteValue(writer, QStringLiteral("href"), component.href);
        WriteValue(writer, QStringLiteral("filename"), MakeDeliveryFileName(request.orderKey, component.componentId));
        writer.writeEndElement();
    }
    // Closed by hand because daysValid belongs beside the list, not inside it.
    writer.writeEndElement(); // list
    WriteValue(writer, QStringLiteral("daysValid"), request.daysValid);
    // Closes the elements still open: variables, template and email.
    writer.writeEndDocument();
    return bytes;
}
