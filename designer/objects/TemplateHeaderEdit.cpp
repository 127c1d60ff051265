/*
 * Copies a template's header into plain fields and writes it back only if something changed. A new
 * field has to be added to the comparison, the reading and the writing alike, or a change to it
 * alone goes unnoticed.
 */
#include "designer/objects/TemplateHeaderEdit.h"

#include "templates/DesignTemplate.h"

namespace designer {

bool operator==(const TemplateHeaderFields& a, const TemplateHeaderFields& b) {
    return a.description == b.description && a.key == b.key && a.priceCode == b.priceCode && a.sizeCode == b.sizeCode &&
           a.itemTags == b.itemTags && a.defaultItem == b.defaultItem && a.component == b.component;
}

TemplateHeaderFields ReadTemplateHeader(const CDesignTemplate& design) {
    TemplateHeaderFields f;
    f.description = design.Description;
    f.key = design.Key;
    f.priceCode = design.PriceCode;
    f.sizeCode = design.SizeCode;
    f.itemTags = design.ItemTags;
    f.defaultItem = design.DefaultItem;
    f.component = design.IsComponent();
    return f;
}

bool WriteTemplateHeader(const TemplateHeaderFields& fields, CDesignTemplate& design) {
    // Compared before writing, so confirming the dialog without an edit does not mark the template
    // as modified.
    if (fields == ReadTemplateHeader(design))
        return false;
    design.Description = fields.description;
    design.Key = fields.key;
    design.PriceCode = fields.priceCode;
    design.SizeCode = fields.sizeCode;
    design.ItemTags = fields.itemTags;
    design.DefaultItem = fields.defaultItem;
    design.SetComponent(fields.component);
    design.SetModified();
    return true;
}

} // namespace designer
