#pragma once
// CPrintToScript: print output into a print-job file, one compound file per
// job in the print-job folder, named "@<job>_<nnnn>.wqd". It holds
//   "@Header"  the job's description (who, where, when, the colour profiles)
//              and a record per page (size, copies, cut marks);
//   "@Images"  the final page images with their previews (an image
//              collection, items "Page<n>");
//   "@Bitmaps" the job images the pages use, written as the pages load them;
//   "@Cutter"  with the cutter on: its description and a record per order.
// The file is written under a temporary name in the same folder and gets its
// name only once it is complete; a failed job leaves nothing behind.
#include "print/backends/PrintTo.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class Archive;
class ArchiveMemory;
class CCutter;
class LockedStorage;
class PageStoreQueue;
namespace cfile {
class CompoundWriter;
class CompoundWriterStorage;
} // namespace cfile
namespace pmvImage {
class ImageCollection;
}

class CPrintToScript : public CPrintTo {
public:
    static constexpr int kHeaderVersion = 512;
    static constexpr int kHeaderVersionWithProfiles = 1024;
    static constexpr int kPageKind = 512;
    static constexpr int kCompositePageKind = 768;
    // Random names tried before every number is tried in turn.
    static constexpr int kRandomNameTries = 200;
    static constexpr int kMaxFileNumber = 9999;
    // Pages that may wait to be stored while the next ones are drawn, and
    // the packings (a page's final picture, its preview) that may run
    // meanwhile: each running one holds its picture, a packed page only its
    // bytes. A drawn page goes on as soon as an earlier packing ends.
    static constexpr int kPagesWaitingToBeStored = 2;
    static constexpr int kPackingsRunning = 3;

    explicit CPrintToScript(CTheDocument* document);
    ~CPrintToScript() override;

    bool BeginOrder(CInfoSource* order) override;
    bool BeginJob(const QString& name) override;
    bool OpenDocument(PrintProgress* context) override;
    using CPrintTo::OutputPage;
    bool OutputPage(PrintProgress* context, PrintablePage* page, int* pieceCounter, bool countOnly, int copies,
                    int position) override;
    bool EndJob(bool ok) override;
    bool DiscardsUnfinishedJob() const override { return true; }

    // Picks a free name and starts the file; false with the error recorded.
    bool CreateFile();
    // Completes the file (ok) or drops it; false when the file is not kept.
    bool Finish(bool ok);

    // The name the file gets when it is complete.
    const QString& GetPath() const { return m_path; }

    // The random numbers 1..n of file names; tests replace it.
    using RandomSource = std::function<int(int n)>;
    void SetRandomSource(RandomSource source) { m_random = std::move(source); }

    // The preview size of a page: about 512 KiB of 24-bit pixels. False for a
    // page under a third of a square inch, which gets no preview.
    static bool PreviewSize(float widthInches, float heightInches, int& width, int& height);
    // The system-wide switch ("PrintJobFlags/NoPreview"), read once per
    // process; Reload reads it again.
    static bool NoPreview();
    static void ReloadNoPreview();

private:
    void WriteHeader(Archive& archive);
    void WriteProfile(Archive& archive, int imageType);
    void WritePage(PrintablePage* page, int copies);
    // Shows what is being thrown and records it as shown; false.
    bool FailWithCurrentException();
    // Closes the file and gives it its name; throws on failure.
    void Complete();
    void Drop();
    CCutter* ActiveCutter() const;
    QString m_path;
    std::unique_ptr<cfile::CompoundWriter> m_file;
    cfile::CompoundWriterStorage* m_bitmaps = nullptr;
    std::shared_ptr<pmvImage::ImageCollection> m_images;
    std::unique_ptr<ArchiveMemory> m_header;
    std::unique_ptr<ArchiveMemory> m_cutter;
    // Taken by every write to the file while pages are stored on the
    // queue's thread.
    std::mutex m_fileLock;
    std::shared_ptr<LockedStorage> m_lockedBitmaps;
    std::unique_ptr<PageStoreQueue> m_store;
    bool m_cutterOn = false;
    int m_pageCount = 0;
    std::uint32_t m_pageCountPosition = 0;
    int m_orderCount = 0;
    std::uint32_t m_orderCountPosition = 0;
    RandomSource m_random;
};

// Registers the print-job file back-end and the SCR cutter.
void RegisterPrintJobFileOutput();
