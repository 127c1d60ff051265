#pragma once
// The modified flag of an edited object: false after construction.
class CDirty {
public:
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified = true) { m_modified = modified; }

private:
    bool m_modified = false;
};
