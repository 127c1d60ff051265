/*
 * Hands out the process's one COptions and runs its sheet through installed callbacks, so nothing
 * here depends on the sheet or the template catalogue. RunDialog lets the sheet edit a copy, takes
 * it over on OK and then tells the rest of the program. Callbacks are looked up at each use, so
 * one installed later serves the next dialog.
 */
#include "base/options/Options.h"

#include "base/errors/ErrorReport.h"
#include "base/ProgramEvents.h"
#include "base/ReplaceableRunner.h"
#include "base/SearchLists.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace {

// Built at the first call, so a sheet can be installed even while other files' statics are being
// initialised.
ReplaceableRunner<OptionsSheetRunner>& Sheets() {
    static ReplaceableRunner<OptionsSheetRunner> sheets;
    return sheets;
}

ReplaceableRunner<TemplateFoldersChangedHandler>& FolderHandlers() {
    static ReplaceableRunner<TemplateFoldersChangedHandler> handlers;
    return handlers;
}

// Order counts, letter case does not: "C:/A" equals "c:/a", but two folders swapped count as a
// change.
bool SameFolders(const QStringList& before, const QStringList& after) {
    if (before.size() != after.size())
        return false;
    for (int i = 0; i < before.size(); ++i) {
        if (before.at(i).compare(after.at(i), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

ImagePreviewSizes::ImagePreviewSizes(const ImagePreviewSizes& other) {
    QMutexLocker lock(&other.m_mutex);
    m_sizes = other.m_sizes;
}

ImagePreviewSizes& ImagePreviewSizes::operator=(const ImagePreviewSizes& other) {
    if (this != &other) {
        // The two locks are never held together, so a = b on one thread and b = a on another
        // cannot deadlock.
        const QMap<int, int> sizes = [&other] {
            QMutexLocker lock(&other.m_mutex);
            return other.m_sizes;
        }();
        QMutexLocker lock(&m_mutex);
        m_sizes = sizes;
    }
    return *this;
}

int ImagePreviewSizes::Get(int imageType) const {
    QMutexLocker lock(&m_mutex);
    return m_sizes.value(imageType, 0);
}

void ImagePreviewSizes::Set(int imageType, int size) {
    QMutexLocker lock(&m_mutex);
    m_sizes.insert(imageType, size);
}

COptions& GetOptions() {
    static COptions options;
    return options;
}

bool COptions::RunDialog(QWidget* parent, int pageSelection) {
    const QStringList folders = SearchLists::WorkstationFolders(SearchKind::Templates);
    const bool spins = ImagesCorrectSpins;
    SheetOptions values = *this;
    const OptionsSheetRunner& sheet = Sheets().Current();
    if (!sheet || !sheet(parent, pageSelection, values))
        return false;

    // The cast assigns the sheet's block alone, so options outside it that the sheet wrote itself
    // survive. It comes before the rescan and the event so that their handlers read the new
    // values.
    static_cast<SheetOptions&>(*this) = values;
    if (!SameFolders(folders, SearchLists::WorkstationFolders(SearchKind::Templates))) {
        if (const TemplateFoldersChangedHandler& rescan = FolderHandlers().Current())
            rescan();
    }
    if (ImagesCorrectSpins != spins)
        ShowMessage(
                QCoreApplication::translate("COptions", "You must restart the application for this to take effect."));
    OptionsChange change;
    ProgramEventSource().Fire(change);
    return true;
}

OptionsSheetRunner SetOptionsSheet(OptionsSheetRunner runner) {
    return Sheets().Set(std::move(runner));
}

void SetDefaultOptionsSheet(OptionsSheetRunner runner) {
    Sheets().SetDefault(std::move(runner));
}

TemplateFoldersChangedHandler SetTemplateFoldersChangedHandler(TemplateFoldersChangedHandler handler) {
    return FolderHandlers().Set(std::move(handler));
}

void SetDefaultTemplateFoldersChangedHandler(TemplateFoldersChangedHandler handler) {
    FolderHandlers().SetDefault(std::move(handler));
}
