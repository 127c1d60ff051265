/*
 * Folds the changes made during a batch into one m_onChange call, made after the open flag and the
 * pending mark have been reset.
 */
#include "designer/EditBatch.h"

bool CEditBatch::NoteChange() {
    if (m_open) {
        m_pending = true;
        return false;
    }
    return true;
}

void CEditBatch::Begin() {
    m_open = true;
    m_pending = false;
}

void CEditBatch::End() {
    m_open = false;
    if (m_pending) {
        m_pending = false;
        if (m_onChange)
            m_onChange();
    }
}

EditBatchScope::EditBatchScope(CEditBatch& batch) : m_batch(batch), m_saved(batch.m_open) {
    m_batch.m_open = true;
    m_batch.m_pending = false;
}

void EditBatchScope::End() {
    if (m_ended)
        return;
    // Set before the callback runs, so that the destructor does not notify again when it throws.
    m_ended = true;
    m_batch.m_open = m_saved;
    // Inside an outer batch the mark stays set for that batch's end.
    if (m_batch.m_pending && !m_saved) {
        m_batch.m_pending = false;
        if (m_batch.m_onChange)
            m_batch.m_onChange();
    }
}

EditBatchScope::~EditBatchScope() {
    try {
        End();
    } catch (...) {
    }
}
