#pragma once
// The designer view's batch: while a batch is open, changes of the edited
// image only mark a change pending; when the batch ends, one change
// notification records one undo step for all of them.
#include <functional>

class CEditBatch {
public:
    // The change notification run at the end of a batch that saw a change.
    explicit CEditBatch(std::function<void()> onChange) : m_onChange(std::move(onChange)) {}

    bool IsOpen() const { return m_open; }
    bool ChangePending() const { return m_pending; }

    // A change of the edited image: true when it is to be recorded at once
    // (no batch open); inside a batch it is only marked pending.
    bool NoteChange();

    // A batch begun by a design event (DesignMultipleBegin) or a drag:
    // opens and clears the pending mark. End closes it and notifies once
    // when a change was pending.
    void Begin();
    void End();
    // Undo and redo: opened, and closed without a notification (what they
    // changed is not a new step).
    void SetOpen(bool open) {
        m_open = open;
        if (!open)
            m_pending = false;
    }

private:
    friend class EditBatchScope;
    std::function<void()> m_onChange;
    bool m_open = false;
    bool m_pending = false;
};

// One multi-step command (align, same size, cut, paste, apply): saves the
// batch flag and opens the batch; at the end, normal or by an exception,
// restores the saved flag and, when a change was pending, notifies once, so
// that what the command did before a failure is still one undo step.
class EditBatchScope {
public:
    explicit EditBatchScope(CEditBatch& batch);
    // Ends the batch; a notification failing here propagates.
    void End();
    // Ends the batch when End did not run; a failing notification is
    // swallowed (the command's own failure is the one reported).
    ~EditBatchScope();
    EditBatchScope(const EditBatchScope&) = delete;
    EditBatchScope& operator=(const EditBatchScope&) = delete;

private:
    CEditBatch& m_batch;
    bool m_saved;
    bool m_ended = false;
};
