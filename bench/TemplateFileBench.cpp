// Saving a template (the template class) in place after changing its cut
// marks, against the floor of the same change: the changed streams' bytes
// written over their own sectors of the file and the file synced, nothing
// else read or written. No compound-file library we know of (libgsf, ours)
// writes a stream in place, so the floor is plain code over the format's
// header, allocation tables and directory. Ours replaces the file whole (a
// copy written beside it and renamed over it), so that a crash or a reader
// on another workstation never meets half a template; the floor does not.
// Opening a template is timed too.

#include "bench/BenchWorkload.h"
#include "templates/layouts/CutMarks.h"
#include "templates/DesignHeader.h"
#include "templates/DesignKinds.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_templates: %s\n", what);
    std::abort();
}

// The changed streams written over their own sectors: the file's header
// gives the sector sizes and where the allocation tables and the directory
// start; a stream's sectors are followed through the big or the mini
// allocation table. Only the sectors of the tables that are needed are read.
class InPlaceStreamWriter {
public:
    explicit InPlaceStreamWriter(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)) {
        if (m_fd < 0 || ::pread(m_fd, m_header, sizeof m_header, 0) != sizeof m_header ||
            std::memcmp(m_header, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            fail("the in-place writer cannot read the file's header");
        m_sectorSize = 1u << Word16(m_header + 0x1E);
        m_miniSectorSize = 1u << Word16(m_header + 0x20);
        m_miniCutoff = Word32(m_header + 0x38);
        m_root = Entry(0);
        m_miniFatStart = Word32(m_header + 0x3C);
    }
    ~InPlaceStreamWriter() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    InPlaceStreamWriter(const InPlaceStreamWriter&) = delete;
    InPlaceStreamWriter& operator=(const InPlaceStreamWriter&) = delete;

    // Writes bytes over the root's stream name, which must hold as many.
    void Write(const QString& name, const QByteArray& bytes) {
        const DirectoryEntry stream = Find(name);
        if (stream.size != quint32(bytes.size()))
            fail("the in-place writer was given another size");
        const bool mini = stream.size < m_miniCutoff;
        const quint32 unit = mini ? m_miniSectorSize : m_sectorSize;
        quint32 sector = stream.start;
        for (quint32 done = 0; done < stream.size; done += unit) {
            const quint32 length = std::min(unit, stream.size - done);
            const qint64 at = mini ? MiniSectorOffset(sector) : SectorOffset(sector);
            if (::pwrite(m_fd, bytes.constData() + done, length, at) != qint64(length))
                fail("the in-place write failed");
            sector = mini ? Next(m_miniFatStart, sector) : Next(sector);
        }
    }

    void Sync() {
        if (::fsync(m_fd) != 0)
            fail("the in-place writer cannot sync the file");
    }

private:
    struct DirectoryEntry {
        QString name;
        int type = 0;
        quint32 left = 0, right = 0, child = 0, start = 0, size = 0;
    };
    static constexpr quint32 kNone = 0xFFFFFFFFu;

    static quint16 Word16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
    static quint32 Word32(const uchar* p) { return qFromLittleEndian<quint32>(p); }

    qint64 SectorOffset(quint32 sector) const { return (qint64(sector) + 1) * m_sectorSize; }

    quint32 ReadWord(qint64 at) const {
        uchar word[4];
        if (::pread(m_fd, word, 4, at) != 4)
            fail("the in-place writer cannot read the file");
        return Word32(word);
    }

    // The sector of the big allocation table that holds entry `index`.
    quint32 FatSector(quint32 index) const {
        if (index < 109)
            return Word32(m_header + 0x4C + 4 * index);
        const quint32 perSector = m_sectorSize / 4 - 1;
        quint32 difat = Word32(m_header + 0x44);
        for (index -= 109; index >= perSector; index -= perSector)
            difat = ReadWord(SectorOffset(difat) + 4 * perSector);
        return ReadWord(SectorOffset(difat) + 4 * index);
    }

    // The sector after `sector` in its big chain.
    quint32 Next(quint32 sector) const {
        const quint32 perSector = m_sectorSize / 4;
        return ReadWord(SectorOffset(FatSector(sector / perSector)) + 4 * (sector % perSector));
    }

    // The sector after `sector` in a chain of the table whose own sectors
    // start at tableStart (the mini allocation table).
    quint32 Next(quint32 tableStart, quint32 sector) const {
        const quint32 perSector = m_sectorSize / 4;
        quint32 tableSector = tableStart;
        for (quint32 skip = sector / perSector; skip > 0; --skip)
            tableSector = Next(tableSector);
        return ReadWord(SectorOffset(tableSector) + 4 * (sector % perSector));
    }

    // The big sector `index` sectors into the chain from start.
    quint32 Walk(quint32 start, quint32 index) const {
        for (; index > 0; --index)
            start = Next(start);
        return start;
    }

    qint64 MiniSectorOffset(quint32 miniSector) const {
        const qint64 at = qint64(miniSector) * m_miniSectorSize;
        return SectorOffset(Walk(m_root.start, quint32(at / m_sectorSize))) + at % m_sectorSize;
    }

    DirectoryEntry Entry(quint32 index) const {
        const quint32 perSector = m_sectorSize / 128;
        uchar raw[128];
        const quint32 sector = Walk(Word32(m_header + 0x30), index / perSector);
        if (::pread(m_fd, raw, sizeof raw, SectorOffset(sector) + 128 * (index % perSector)) != sizeof raw)
            fail("the in-place writer cannot read the directory");
        DirectoryEntry entry;
        const int units = std::max(0, int(Word16(raw + 0x40)) / 2 - 1);
        for (int i = 0; i < std::min(units, 31); ++i)
            entry.name += QChar(Word16(raw + 2 * i));
        entry.type = raw[0x42];
        entry.left = Word32(raw + 0x44);
        entry.right = Word32(raw + 0x48);
        entry.child = Word32(raw + 0x4C);
        entry.start = Word32(raw + 0x74);
        entry.size = Word32(raw + 0x78);
        return entry;
    }

    // A stream among the root's children: their tree is searched whole,
    // whatever order its writer kept.
    DirectoryEntry Find(const QString& name) const {
        std::vector<quint32> pending{m_root.child};
        while (!pending.empty()) {
            const quint32 index = pending.back();
            pending.pop_back();
            if (index == kNone)
                continue;
            DirectoryEntry entry = Entry(index);
            if (entry.type == 2 && entry.name == name)
                return entry;
            pending.push_back(entry.left);
            pending.push_back(entry.right);
        }
        fail("the in-place writer cannot find a stream");
    }

    int m_fd;
    uchar m_header[512];
    quint32 m_sectorSize = 512;
    quint32 m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    quint32 m_miniFatStart = kNone;
    DirectoryEntry m_root;
};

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

// The streams a save of changed cut marks rewrites (named in the library:
// not to be copied before it is initialised).
QStringList RewrittenStreams() {
    return {kCutMarksStreamName, kHeaderStreamName};
}

// Changes the template's cut marks and saves it; a new mark each round.
void SaveChangedCutMarks(const QString& path, int round) {
    auto design = CreateDesignTemplate(DesignKindOrderHeader);
    design->OpenFile(DesignSource::FromFile(path), true);
    CCutMarks marks = design->GetCutMarks();
    marks.marks = {{1.0 + (round % 7), true, false}};
    design->SetCutMarks(marks);
    if (!design->SaveFile(nullptr))
        fail("the template was not saved");
}

void BM_SaveChangedCutMarksInPlace(benchmark::State& state) {
    const QString path = files().templatePath;
    int round = 0;
    for (auto _ : state)
        SaveChangedCutMarks(path, ++round);
    state.SetBytesProcessed(state.iterations() * int64_t(kImageItems) * kImageItemBytes);
}

// The floor writes, on a copy of the file as ours saved it, the streams
// ours rewrote, with ours' bytes; then every stream of the two files is equal.
void BM_ChangedStreamsWrittenOverTheirSectors(benchmark::State& state) {
    const QString path = files().templatePath;
    SaveChangedCutMarks(path, 1);
    const QString floorPath = files().copyPath;
    QFile::remove(floorPath);
    if (!QFile::copy(path, floorPath))
        fail("cannot copy the template for the floor");
    SaveChangedCutMarks(path, 2);
    const QMap<QString, QByteArray> saved = streamsOf(path);
    if (streamsOf(floorPath) == saved)
        fail("the second save changed nothing");
    for (auto _ : state) {
        InPlaceStreamWriter writer(floorPath);
        for (const QString& name : RewrittenStreams())
            writer.Write(name, saved.value(name));
        writer.Sync();
    }
    if (streamsOf(floorPath) != saved)
        fail("the in-place writes and our save differ");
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

BENCHMARK(BM_ChangedStreamsWrittenOverTheirSectors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveChangedCutMarksInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTemplateFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
