#pragma once
// The descriptive header the properties dialog edits: six texts and the
// component flag, copied out of a template and written back as typed.
#include <QString>

class CDesignTemplate;

namespace designer {

struct TemplateHeaderFields {
    QString description, key, priceCode, sizeCode, itemTags, defaultItem;
    bool component = false;
    friend bool operator==(const TemplateHeaderFields& a, const TemplateHeaderFields& b);
};

TemplateHeaderFields ReadTemplateHeader(const CDesignTemplate& design);
// Writes the fields; when any differs from the template's, the template is
// marked modified (so that closing asks to save) and true is answered.
bool WriteTemplateHeader(const TemplateHeaderFields& fields, CDesignTemplate& design);

} // namespace designer
