#include "templates/Designs.h"

void CTemplateDesigns::UseStandardFolders() {
    m_mode = FolderMode::Standard;
    m_folders = StandardFolders();
}

void CTemplateDesigns::ClearFolders() {
    m_mode = FolderMode::None;
    m_folders.clear();
}

void RegisterTemplateCatalogue() {
    CDesigns::SetFactory([] { return std::make_unique<CTemplateDesigns>(); });
}
