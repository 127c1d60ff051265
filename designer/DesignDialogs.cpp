/*
 * Keeps each dialog runner in an array slot indexed by its kind's enum value, so a kind must be a
 * declared enumerator; a slot without a runner returns an empty std::function, to be tested before
 * calling.
 */
#include "designer/DesignDialogs.h"

DesignDialogs& DesignDialogs::Instance() {
    static DesignDialogs dialogs;
    return dialogs;
}

void DesignDialogs::SetObjectDialog(ObjectDialogKind kind, ObjectDialogRunner runner) {
    m_object[static_cast<int>(kind)] = std::move(runner);
}

void DesignDialogs::SetTemplateDialog(TemplateDialogKind kind, TemplateDialogRunner runner) {
    m_template[static_cast<int>(kind)] = std::move(runner);
}

const ObjectDialogRunner& DesignDialogs::ObjectDialog(ObjectDialogKind kind) const {
    return m_object[static_cast<int>(kind)];
}

const TemplateDialogRunner& DesignDialogs::TemplateDialog(TemplateDialogKind kind) const {
    return m_template[static_cast<int>(kind)];
}
