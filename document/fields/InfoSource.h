#pragma once
// CInfoSource: the field-source interface through which a page or template
// asks for the value of a named text field.
#include "platform/Variant.h"

#include <QString>

class CInfoSource {
public:
    virtual ~CInfoSource() = default;
    // object: the object name, or null for none. kind 0 asks for a text, kind 1
    // for the content of a template holder; flags 0x10 marks printing.
    virtual bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) = 0;
};
