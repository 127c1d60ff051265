#include "templates/Designs.h"

CDesigns::~CDesigns() = default;

std::unique_ptr<CDesigns> CDesigns::Create() {
    return std::unique_ptr<CDesigns>(new CDesigns());
}

void CDesigns::UseStandardFolders() {
    m_mode = FolderMode::Standard;
    m_folders = StandardFolders();
}

void CDesigns::ClearFolders() {
    m_mode = FolderMode::None;
    m_folders.clear();
}
