/*
 * Relays back-end events to the owning document and counts nested freezes, so only the outermost
 * pair raises events.
 */
#include "document/TheDocumentImpl.h"

#include "document/DocumentEvents.h"
#include "document/TheDocument.h"

CTheDocumentImpl::CTheDocumentImpl(CTheDocument* owner) : m_owner(owner) {}

CTheDocumentImpl::~CTheDocumentImpl() = default;

void CTheDocumentImpl::FireEvent(Event& event) {
    if (m_owner)
        m_owner->FireEvent(&event);
}

void CTheDocumentImpl::Freeze(int) {
    // Counts before firing, so a handler that freezes again moves the depth from 1 to 2 without a
    // second event.
    if (m_freezeDepth++ == 0) {
        FileFreezeEvent event;
        FireEvent(event);
    }
}

bool CTheDocumentImpl::Unfreeze(int) {
    if (m_freezeDepth <= 0)
        return false; // unbalanced call: nothing to undo
    if (--m_freezeDepth == 0) {
        FileUnfreezeEvent event;
        FireEvent(event);
        return true;
    }
    return false;
}
