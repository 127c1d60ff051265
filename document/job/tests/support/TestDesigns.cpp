// A plain template catalogue for the document's tests, which run without the
// template model: designsRegistered before main, so every back-end under test has
// one.
#include "document/job/packs/DesignCatalogue.h"

namespace {

class TestDesigns : public CDesigns {
public:
    void UseStandardFolders() override { m_mode = FolderMode::Standard; }
    void ClearFolders() override {
        m_mode = FolderMode::None;
        m_folders.clear();
    }
    FolderMode GetFolderMode() const override { return m_mode; }
    const QStringList& Folders() const override { return m_folders; }
    CPacks* GetPacks() override { return &m_packs; }

private:
    FolderMode m_mode = FolderMode::None;
    QStringList m_folders;
    CPacks m_packs;
};

const bool designsRegistered = (CDesigns::SetFactory([] { return std::make_unique<TestDesigns>(); }), true);

} // namespace
