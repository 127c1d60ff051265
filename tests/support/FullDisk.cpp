#include "tests/support/FullDisk.h"

#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/mount.h>

namespace {

const QString kFiller = QStringLiteral(".filler");

// Fills the file system under folder until it refuses another byte.
bool Fill(const QString& folder) {
    QFile filler(QDir(folder).filePath(kFiller));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    for (int i = 0; i < 1 << 16; ++i)
        if (filler.write(block) != block.size())
            return true;
    return false; // not a small file system after all
}

} // namespace

FullDisk::FullDisk(Kind kind) : m_kind(kind) {
    if (!m_dir.isValid())
        return;
    if (kind == Kind::Injected) {
        WholeFile::InjectFailure(WholeFile::Step::Write, ENOSPC);
        m_ready = true;
        return;
    }
    const QByteArray path = QFile::encodeName(m_dir.path());
    m_mounted = ::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") == 0;
    m_ready = m_mounted && Fill(m_dir.path());
}

void FullDisk::OnEach(const std::function<void(const FullDisk& full)>& body) {
    for (const Kind kind : {Kind::Mounted, Kind::Injected}) {
        SCOPED_TRACE(Name(kind));
        const FullDisk full(kind);
        if (full.IsReady()) // a tmpfs may not be mountable here; the injected disk stands in
            body(full);
    }
}

FullDisk::~FullDisk() {
    if (m_kind == Kind::Injected)
        WholeFile::ClearInjectedFailure();
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QString FullDisk::Path() const {
    return m_dir.path();
}

QStringList FullDisk::Entries() const {
    QStringList names =
            QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(kFiller);
    return names;
}
