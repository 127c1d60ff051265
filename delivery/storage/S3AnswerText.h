#pragma once
// What the body of a storage answer says, for a failure text: for an S3
// error document (root element "Error"), its "Code" and "Message" as
// "<code>: <message>"; for any other body, its first kAnswerTextChars
// characters. Either way as one line (runs of white space and control
// characters made one blank), and with every occurrence of a given secret
// (the secret key, the security token) taken out, so that a peer echoing
// the request cannot put a credential into the text. Empty for an empty
// body.
#include <QByteArray>
#include <QList>
#include <QString>

constexpr int kAnswerTextChars = 200;

QString S3AnswerText(const QByteArray& body, const QList<QByteArray>& secrets);
