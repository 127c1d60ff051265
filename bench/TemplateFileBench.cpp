// Saving a template (the template class) in place after changing its cut marks, against the
// lower bound of the same work: copying every stream of the file into a new
// compound file with libgsf alone. Both run on the same file in the same
// process, and their outputs are compared stream by stream.

// libgsf first: GLib headers name a member "signals", which Qt defines as a macro.
#include <gsf/gsf.h>

#include "bench/BenchWorkload.h"
#include "templates/layouts/CutMarks.h"
#include "templates/DesignHeader.h"
#include "templates/DesignKinds.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

const int kImageItems = BenchSize(20, 4);
constexpr int kImageItemBytes = 1024 * 1024; // 20 MB of images in all

struct BenchFiles {
    QTemporaryDir dir;
    QString templatePath = dir.filePath("t.oht");
    QString copyPath = dir.filePath("copy.oht");

    BenchFiles() {
        auto design = NewDesignTemplate(DesignKindOrderHeader);
        design->SaveFileTo(templatePath);
        // 20 MB of item streams beside the template's own: the collection
        // does not list them, so every save copies them as they are.
        auto file = cfile::CompoundFile::open(templatePath, cfile::OpenMode::ReadWrite);
        cfile::CompoundStorage* images = file->root().openStorage("@Images");
        for (int i = 0; i < kImageItems; ++i) {
            QByteArray item(kImageItemBytes, Qt::Uninitialized);
            for (int b = 0; b < item.size(); ++b)
                item[b] = static_cast<char>((b * 13 + i) & 0xFF);
            images->writeStream(QStringLiteral("X%1").arg(i, 5, 10, QLatin1Char('0')), item);
        }
        file->save();
    }
};

BenchFiles& files() {
    static BenchFiles f;
    return f;
}

void fail(const char* what) {
    std::fprintf(stderr, "bench_templates: %s\n", what);
    std::abort();
}

// The lower bound: libgsf copying every element into a new file.
void gsfCopy(GsfInfile* in, GsfOutfile* out) {
    for (int i = 0; i < gsf_infile_num_children(in); ++i) {
        GsfInput* child = gsf_infile_child_by_index(in, i);
        const char* name = gsf_infile_name_by_index(in, i);
        const bool dir = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        GsfOutput* target = gsf_outfile_new_child(out, name, dir);
        if (dir)
            gsfCopy(GSF_INFILE(child), GSF_OUTFILE(target));
        else if (!gsf_input_copy(child, target))
            fail("gsf copy failed");
        gsf_output_close(target);
        g_object_unref(target);
        g_object_unref(child);
    }
}

void gsfCopyFile(const QString& from, const QString& to) {
    GsfInput* input = gsf_input_stdio_new(QFile::encodeName(from).constData(), nullptr);
    GsfInfile* in = input ? gsf_infile_msole_new(input, nullptr) : nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(to).constData(), nullptr);
    if (!in || !sink)
        fail("cannot open the files for the gsf copy");
    GsfOutfile* out = gsf_outfile_msole_new(sink);
    gsfCopy(in, out);
    gsf_output_close(GSF_OUTPUT(out));
    g_object_unref(out);
    if (!gsf_output_is_closed(sink)) // closing the outfile may close its sink
        gsf_output_close(sink);
    g_object_unref(sink);
    g_object_unref(in);
    g_object_unref(input);
}

// Every stream of a storage by path, for comparing two files.
void collect(cfile::CompoundStorage& storage, const QString& prefix, QMap<QString, QByteArray>& out) {
    for (const QString& name : storage.streamNames())
        out.insert(prefix + name, storage.readStream(name));
    for (const QString& name : storage.storageNames())
        collect(*storage.openStorage(name), prefix + name + "/", out);
}

QMap<QString, QByteArray> streamsOf(const QString& path) {
    QMap<QString, QByteArray> streams;
    auto file = cfile::CompoundFile::open(path, cfile::OpenMode::Read);
    collect(file->root(), QString(), streams);
    return streams;
}

void BM_SaveChangedCutMarksInPlace(benchmark::State& state) {
    const QString path = files().templatePath;
    int round = 0;
    for (auto _ : state) {
        auto design = CreateDesignTemplate(DesignKindOrderHeader);
        design->OpenFile(DesignSource::FromFile(path), true);
        CCutMarks marks = design->GetCutMarks();
        marks.marks = {{1.0 + (++round % 7), true, false}};
        design->SetCutMarks(marks);
        if (!design->SaveFile(nullptr))
            fail("the template was not saved");
    }
    // Same work as the copy: everything but the header and the cut marks is equal.
    QMap<QString, QByteArray> saved = streamsOf(path);
    QMap<QString, QByteArray> copied = streamsOf(files().copyPath);
    for (const QString& rewritten : {kCutMarksStreamName, kHeaderStreamName}) {
        saved.remove(rewritten);
        copied.remove(rewritten);
    }
    if (!copied.isEmpty() && saved != copied)
        fail("the in-place save and the gsf copy differ");
    state.SetBytesProcessed(state.iterations() * int64_t(kImageItems) * kImageItemBytes);
}

void BM_GsfCopyStreamByStream(benchmark::State& state) {
    for (auto _ : state)
        gsfCopyFile(files().templatePath, files().copyPath);
    state.SetBytesProcessed(state.iterations() * int64_t(kImageItems) * kImageItemBytes);
}

// Opening reads the header, attributes, version directory and cut marks, no image.
void BM_OpenTemplateFile(benchmark::State& state) {
    for (auto _ : state) {
        auto design = CreateDesignTemplate(DesignKindOrderHeader);
        design->OpenFile(DesignSource::FromFile(files().templatePath), true);
        benchmark::DoNotOptimize(design->GetCutMarks().marks.size());
    }
}

} // namespace

BENCHMARK(BM_GsfCopyStreamByStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveChangedCutMarksInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTemplateFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
