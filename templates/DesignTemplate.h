#pragma once
// CDesignTemplate: a template made in the designer and kept in a template
// file: its header fields, cut marks and versions, and the file it was read
// from. One class per template kind derives from it (DesignKinds.h).
#include "platform/Guid.h"
#include "templates/DesignHeader.h"
#include "templates/DesignInstance.h"
#include "templates/DesignSource.h"

#include <QString>

#include <map>
#include <memory>

class QWidget;
namespace cfile {
class CompoundFile;
class CompoundStorage;
} // namespace cfile
namespace pmvImage {
class ImageCollection;
}

// One version of a template: a base image, or a horizontal and a vertical
// one when oriented. Images are null until loaded or made.
struct VersionEntry {
    bool oriented = false;
    DesignImage base;
    DesignImage horizontal;
    DesignImage vertical;
};

class CDesignTemplate : public CDesignInstance {
public:
    CDesignTemplate();
    ~CDesignTemplate() override;

    // Versions and their images.
    bool IsVersionOriented(int purpose) const override;
    bool IsOriented() const override { return IsVersionOriented(VersionDefault); }
    DesignImage GetImage(bool editable) override { return GetVersionImage(VersionDefault, editable); }
    DesignImage GetVersionImage(int purpose, bool editable) override;
    DesignImage GetDefaultImage(bool editable) override { return GetVersionImage(VersionDefault, editable); }
    DesignImage GetHorizontalVersionImage(int purpose, bool editable) override;
    DesignImage GetHorizontalImage(bool editable) override {
        return GetHorizontalVersionImage(VersionDefault, editable);
    }
    DesignImage GetVerticalVersionImage(int purpose, bool editable) override;
    DesignImage GetVerticalImage(bool editable) override { return GetVerticalVersionImage(VersionDefault, editable); }
    bool HasVersion(int purpose) const override { return m_versions.count(purpose) != 0; }
    void SplitVersion(int purpose, bool swap) override;
    void JoinVersionFromHorizontal(int purpose) override;
    void JoinVersionFromVertical(int purpose) override;
    void AddPreviewVersion() override { addVersionCopy(VersionPreview); }
    void RemovePreviewVersion() override { removeVersion(VersionPreview); }
    void AddCustomerVersion() override { addVersionCopy(VersionCustomer); }
    void RemoveCustomerVersion() override { removeVersion(VersionCustomer); }
    void AddCustomizeVersion() override { addVersionCopy(VersionCustomize); }
    void RemoveCustomizeVersion() override { removeVersion(VersionCustomize); }
    bool HasPreviewVersion() const { return HasVersion(VersionPreview); }
    bool HasCustomerVersion() const { return HasVersion(VersionCustomer); }
    bool HasCustomizeVersion() const { return HasVersion(VersionCustomize); }

    const CCutMarks& GetCutMarks() override { return m_cutMarks; }
    // Takes the marks when they differ from the present ones, and marks
    // the template modified.
    void SetCutMarks(const CCutMarks& marks) override;

    bool CanResizePage() const override { return true; }
    bool CanEditObjects() const override { return true; }
    bool IsNewFile() const override { return m_newFile; }
    QString GetVersionName(int purpose) const override;
    QString GetHorizontalVersionName(int purpose) const override;
    QString GetVerticalVersionName(int purpose) const override;

    // The file.
    // Makes the template a new, unsaved one of its kind.
    void NewFile();
    // Reads a template file of this object's kind; a file of another kind
    // raises CMyException(E_FILE_INVALID).
    void OpenFile(const DesignSource& source, bool readWrite);
    // Saves in place; a template without a file of its own (new, or read
    // from a blob, a resource or memory) is saved through SaveFileAs.
    // False when no file is open or the operator cancels.
    bool SaveFile(QWidget* parent);
    bool SaveFileAs(QWidget* parent);
    // Saves to path: in place when it is the template's own file.
    void SaveFileTo(const QString& path);
    void CloseFile();
    bool IsFileOpen() const { return m_fileOpen; }
    QString GetSourcePath() const { return m_source.path; }
    const DesignSource& Source() const { return m_source; }

    // The counted hold on the source's compound file, for saves and image
    // loads; the file is open only while held.
    void AcquireStorage();
    void ReleaseStorage();
    cfile::CompoundFile* GetStorage() const { return m_storage.get(); }

    // Header fields.
    QString Description, Key, PriceCode, SizeCode, ItemTags, DefaultItem;
    bool IsComponent() const { return m_component; }
    void SetComponent(bool component) { m_component = component; }
    const GUID& TemplateId() const { return m_templateId; }
    std::int32_t SaveCounter() const { return m_saveCounter; }
    bool IsEditable() const { return m_editable; }
    bool IsReadOnlyStorage() const { return m_readOnlyStorage; }

protected:
    // The parts of a file, read and written on a storage.
    void ReadAttributes(cfile::CompoundStorage& storage);
    void WriteAttributes(cfile::CompoundStorage& storage);
    void BuildHeader(cfile::CompoundStorage& storage);
    void WriteFileTo(cfile::CompoundStorage& storage);
    void ReadVersionDirectory(cfile::CompoundStorage& storage);
    void SaveVersionImages(cfile::CompoundStorage& storage);
    DesignImage LoadVersionImage(const QString& name, bool editable);

private:
    enum class ImageSlot { Base, Horizontal, Vertical };
    // OpenFile's reading of the source, all but the event.
    void readFile(const DesignSource& source, bool readWrite);
    DesignImage versionImage(int purpose, bool editable, ImageSlot slot);
    void addVersionCopy(int purpose);
    void removeVersion(int purpose);
    void joinVersion(int purpose, ImageSlot from);
    // Writes the template into file and saves it; on failure the template
    // is as before (modified, no event) and the failure passes on.
    void saveInto(cfile::CompoundFile& file);

    DesignSource m_source;
    GUID m_templateId = GUID_NULL;
    bool m_component = false;
    std::int32_t m_saveCounter = 0;
    bool m_fileOpen = false;
    bool m_newFile = false;
    bool m_editable = true;
    bool m_readOnlyStorage = false;
    CCutMarks m_cutMarks;
    std::unique_ptr<cfile::CompoundFile> m_storage;
    int m_storageUse = 0;
    std::map<int, VersionEntry> m_versions;
};

// Holds a template's storage for a scope.
class StorageHold {
public:
    explicit StorageHold(CDesignTemplate& design) : m_design(design) { m_design.AcquireStorage(); }
    ~StorageHold() { m_design.ReleaseStorage(); }
    StorageHold(const StorageHold&) = delete;
    StorageHold& operator=(const StorageHold&) = delete;

private:
    CDesignTemplate& m_design;
};

// The name of the attributes stream and its record version.
extern const QString kAttributesStreamName;
constexpr std::uint16_t kAttributesVersion = 0x0100;
