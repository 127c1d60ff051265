// The template catalogue's scans against their lower bounds, on one tree of
// 500 template files made with the template writer:
// - a clearing scan (every header read and filed) against opening each file
//   with libgsf and reading its "@Header" stream alone;
// - a rescan with nothing changed (no file read) against listing the tree
//   with QDirIterator, and against listing it with each file's modification
//   time (readdir and one fstatat a file), which a rescan needs to notice a
//   changed file.
// Both sides of a pair must have seen the same files.

// libgsf first: GLib headers name a member "signals", which Qt defines as a macro.
#include <gsf/gsf.h>

#include "SideBySide.h"
#include "base/SearchLists.h"
#include "bench/BenchWorkload.h"
#include "templates/DesignKinds.h"
#include "templates/Designs.h"

#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

const int kFolders = BenchSize(10, 2);
const int kFilesPerFolder = BenchSize(50, 10);
const int kFiles = kFolders * kFilesPerFolder;
const std::int32_t kKinds[] = {DesignKindPackLayout, DesignKindPackPlate, DesignKindGroup, DesignKindCompositePage,
                               DesignKindOrderHeader};

void fail(const char* what) {
    std::fprintf(stderr, "bench_catalogue: %s\n", what);
    std::abort();
}

struct Tree {
    QTemporaryDir dir;
    QStringList paths;

    Tree() {
        for (int f = 0; f < kFolders; ++f) {
            const QString folder = dir.filePath(QStringLiteral("set%1").arg(f));
            QDir().mkpath(folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                auto design = NewDesignTemplate(kKinds[i % (sizeof kKinds / sizeof kKinds[0])]);
                design->Description = QStringLiteral("Template %1 of set %2").arg(i).arg(f);
                design->Key = QStringLiteral("K%1-%2").arg(f).arg(i);
                const QString path = folder + QStringLiteral("/t%1.qjt").arg(i);
                design->SaveFileTo(path);
                paths << path;
            }
        }
        SearchLists::SetJobFolders(SearchKind::Templates, {dir.path()});
    }
};

Tree& tree() {
    static Tree t;
    return t;
}

int RecordedTemplates(const CTemplateDesigns& designs) {
    int count = 0;
    for (int folder = 0; folder < designs.GetSetNames().size(); ++folder)
        count += designs.GetSetSize(folder);
    return count;
}

// The lower bound of reading the headers: libgsf opening each file and
// reading its header stream, nothing else.
int ReadHeaderStreams(const QStringList& paths) {
    int read = 0;
    for (const QString& path : paths) {
        GsfInput* input = gsf_input_stdio_new(QFile::encodeName(path).constData(), nullptr);
        GsfInfile* file = input ? gsf_infile_msole_new(input, nullptr) : nullptr;
        GsfInput* header = file ? gsf_infile_child_by_name(file, "@Header") : nullptr;
        if (!header)
            fail("a header stream cannot be read with libgsf");
        const gsf_off_t size = gsf_input_size(header);
        if (size > 0 && gsf_input_read(header, static_cast<size_t>(size), nullptr))
            ++read;
        g_object_unref(header);
        g_object_unref(file);
        g_object_unref(input);
    }
    return read;
}

int ListTree(const QString& root) {
    int files = 0;
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++files;
    }
    return files;
}

// Listing the tree and reading each file's modification time: what any
// rescan that notices changed files must do at least. Plain POSIX, one
// stat a file by its name in its open folder.
int ListTreeWithTimes(int folderFd) {
    const int listing = ::dup(folderFd);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir)
        fail("a folder cannot be listed");
    int files = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        if (entry->d_type == DT_DIR) {
            const int sub = ::openat(folderFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (sub < 0)
                fail("a folder cannot be opened");
            files += ListTreeWithTimes(sub);
            ::close(sub);
            continue;
        }
        struct stat status;
        if (::fstatat(folderFd, entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode))
            ++files;
    }
    ::closedir(dir);
    return files;
}

int ListTreeWithTimes(const QString& root) {
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("the tree cannot be opened");
    const int files = ListTreeWithTimes(fd);
    ::close(fd);
    return files;
}

void BM_ClearingScanVsHeaderStreams(benchmark::State& state) {
    Tree& files = tree();
    CTemplateDesigns designs;
    designs.UseStandardFolders();
    SideBySide sides(state);
    for (auto _ : state) {
        int ours = 0;
        int bound = 0;
        sides.Ours([&] {
            designs.Rescan(true);
            ours = RecordedTemplates(designs);
        });
        sides.Bound([&] { bound = ReadHeaderStreams(files.paths); });
        if (ours != kFiles || bound != kFiles)
            fail("the scan and the header reads saw different files");
    }
}

void BM_UnchangedRescanVsDirIterator(benchmark::State& state) {
    Tree& files = tree();
    CTemplateDesigns designs;
    designs.UseStandardFolders();
    SideBySide sides(state);
    for (auto _ : state) {
        int ours = 0;
        int bound = 0;
        sides.Ours([&] {
            if (designs.Rescan(false))
                fail("a rescan of an unchanged tree changed the catalogue");
            ours = RecordedTemplates(designs);
        });
        sides.Bound([&] { bound = ListTree(files.dir.path()); });
        if (ours != kFiles || bound != kFiles)
            fail("the rescan and the listing saw different files");
    }
}

void BM_UnchangedRescanVsListingWithTimes(benchmark::State& state) {
    Tree& files = tree();
    CTemplateDesigns designs;
    designs.UseStandardFolders();
    SideBySide sides(state);
    for (auto _ : state) {
        int ours = 0;
        int bound = 0;
        sides.Ours([&] {
            designs.Rescan(false);
            ours = RecordedTemplates(designs);
        });
        sides.Bound([&] { bound = ListTreeWithTimes(files.dir.path()); });
        if (ours != kFiles || bound != kFiles)
            fail("the rescan and the listing saw different files");
    }
}

} // namespace

BENCHMARK(BM_ClearingScanVsHeaderStreams)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_UnchangedRescanVsDirIterator)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_UnchangedRescanVsListingWithTimes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK_MAIN();
