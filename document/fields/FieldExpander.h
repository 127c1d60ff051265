#pragma once
// The "@" field expander: "@name", "@object:name", "@<long name>",
// "@\"quoted\"", "@?optional"; "@@" is a literal "@". Each field is asked of
// a field source as a text; fields it does not answer expand to nothing.
// ResolveField answers one field reference of a template holder.
#include "document/fields/InfoSource.h"

#include <QString>

// The characters that end an unquoted field name.
bool IsFieldNameTerminator(QChar c);

struct FieldToken {
    QString text;
    bool optional = false; // began with "?"
    bool quoted = false;   // in double quotes or in "<" ">"
};

// Scans one token at position and moves position behind it (a quoted
// token's closing character included, an unquoted token's terminator not).
FieldToken ScanFieldToken(const QString& text, int& position);

// The text with every field replaced by the source's text value; a text
// without "@" is copied without asking the source.
QString ExpandFields(CInfoSource& source, const QString& text);

// The content for a holder named by token ("@name", "name", "@object:name";
// null for the holder without a name): the whole text asked as one field
// name first, then as scanned tokens. Empty when nothing answers.
VARIANT ResolveField(CInfoSource& source, const QString* token, bool fullResolution,
                     const HolderProperties& properties);
