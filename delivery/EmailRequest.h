#pragma once
// The portal's request to e-mail a customer the links of an order's
// delivered components ("yxo/email"): UTF-8 XML without a declaration or
// indentation,
//
//   <email fromDisplayName to [from] [bcc]>
//     <template name="DigitalDelivery" [language]>
//       <variables> providerName, orderKey, fullName values,
//         <list name="components"> a dictionary per component, </list>
//         daysValid value </variables></template></email>
//
// "from" and "bcc" are left out when their text is blank; "language" only
// when it is empty.
#include <QByteArray>
#include <QString>
#include <QVector>

struct DeliveredComponent {
    quint32 componentId = 0;
    QString product;
    QString shootKey;
    QString shootName;
    QString href; // the component's stored URL
};

struct EmailRequest {
    QString providerName;
    QString replyTo;
    QString email;
    QString adviceTo;
    QString orderKey;
    QString language;
    QString fullName;
    QVector<DeliveredComponent> components;
    QString daysValid = QStringLiteral("30");
};

QByteArray BuildEmailRequest(const EmailRequest& request);
