#pragma once
// The XML shared by the compound-layout and multi-layout files: a root
// BrevamontDesign with one Type attribute, one header element with its
// attributes, and Layout elements naming member files. Anything the rules
// do not allow makes the data "not this kind of file" rather than an error,
// so that the design loader can try the next format.
#include "platform/Hresult.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class QIODevice;
struct DesignSource;

// The code a layout file name that cannot be saved fails with (the Win32 code itself).
constexpr HRESULT kWin32InvalidName = 123;

struct LayoutXmlRules {
    QString type;                 // the root's Type value and the header element's name
    QStringList headerAttributes; // accepted header attributes
    // True: a Layout takes at most File and CutAfter ("0" or "1"); false:
    // File, and other plain attributes are ignored.
    bool strictLayoutAttributes = true;
};

struct LayoutXmlEntry {
    QString file;
    bool cutAfter = true;
};

struct LayoutXmlContent {
    QMap<QString, QString> header; // by the accepted name as the rules spell it
    QVector<LayoutXmlEntry> layouts;
};

// S_OK, or E_FILE_INVALID when the data is not such a file.
HRESULT ParseLayoutXml(QIODevice& device, const LayoutXmlRules& rules, LayoutXmlContent& content);

// Reads a layout file from a file or blob source. False when it is not such
// a file. For a file, folder (with its trailing separator) and name are set.
// Failures raise a TemplateFileError naming the source: a blob that is not
// there with code 2 ("… could not be found"), other source kinds
// E_INVALIDARG.
bool ReadLayoutSource(const DesignSource& source, const LayoutXmlRules& rules, LayoutXmlContent& content,
                      QString& folder, QString& name);

// A value for an attribute of a layout file: XmlEscape, and a tab as a
// character reference, since a reader turns a tab written as it is into a
// blank.
QString LayoutAttributeText(const QString& value);

// Writes text to path through a temporary file renamed over the old one;
// raises CMyException on failure, leaving the old file as it was.
void SaveLayoutText(const QString& path, const QByteArray& text);
