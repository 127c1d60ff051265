#include "templates/file/CompoundStorage.h"

#include "imaging/Error.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStream.h"
#include "templates/file/GsfHelpers.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-outfile-msole.h>

namespace cfile {

namespace {
const QString kRead = QStringLiteral("read");
const QString kWrite = QStringLiteral("write");
} // namespace

// One element of the storage. A stream's bytes are read from the source on
// first use; a sub-storage object is made on first use.
struct CompoundStorage::Entry {
    bool isStorage = false;
    bool inSource = false; // the source holds an element of this name and kind
    std::shared_ptr<StreamData> data;
    std::unique_ptr<CompoundStorage> storage;
};

CompoundStorage::CompoundStorage(CompoundFile& file, GsfInfile* source, QString path)
    : m_file(file), m_path(std::move(path)) {
    rebind(source);
}

CompoundStorage::~CompoundStorage() {
    if (m_source)
        g_object_unref(m_source);
}

void CompoundStorage::rebind(GsfInfile* source) {
    if (source)
        g_object_ref(source);
    if (m_source)
        g_object_unref(m_source);
    m_source = source;

    // Elements that are not in the new source (a failed rebind) stay as they are.
    std::map<QString, std::unique_ptr<Entry>> entries;
    if (m_source) {
        if (GSF_IS_INFILE_MSOLE(m_source)) {
            guint8 clsid[16] = {};
            if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(m_source), clsid))
                std::copy(std::begin(clsid), std::end(clsid), m_classId.begin());
        }
        const int count = gsf_infile_num_children(m_source);
        for (int i = 0; i < count; ++i) {
            const char* rawName = gsf_infile_name_by_index(m_source, i);
            if (!rawName)
                continue;
            const QString name = QString::fromUtf8(rawName);
            GsfRef<GsfInput> child(gsf_infile_child_by_index(m_source, i));
            if (!child)
                continue; // unreadable element: reads of it fail as missing
            auto entry = std::make_unique<Entry>();
            entry->inSource = true;
            entry->isStorage = isStorage(child.get());
            auto old = m_entries.find(name);
            if (old != m_entries.end() && old->second->isStorage == entry->isStorage) {
                // Keep the objects callers hold; what they hold is now saved.
                entry->storage = std::move(old->second->storage);
                entry->data = std::move(old->second->data);
            }
            if (entry->storage)
                entry->storage->rebind(GSF_INFILE(child.get()));
            if (entry->data) {
                entry->data->dirty = false;
                if (entry->data.use_count() == 1)
                    entry->data.reset(); // nobody has it open: read it again when asked
            }
            entries[name] = std::move(entry);
        }
    }
    m_entries = std::move(entries);
}

CompoundStorage::Entry* CompoundStorage::find(const QString& name) {
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : it->second.get();
}

const CompoundStorage::Entry* CompoundStorage::find(const QString& name) const {
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : it->second.get();
}

bool CompoundStorage::isReadOnly() const {
    return m_file.isReadOnly();
}

void CompoundStorage::checkWritable() const {
    if (isReadOnly())
        pmvImage::fail(STG_E_ACCESSDENIED, kWrite, QStringLiteral("The file is open for reading only."));
}

void CompoundStorage::checkName(const QString& name) {
    checkElementName(name);
}

QStringList CompoundStorage::streamNames() const {
    QStringList names;
    for (const auto& [name, entry] : m_entries)
        if (!entry->isStorage)
            names << name;
    return names;
}

QStringList CompoundStorage::storageNames() const {
    QStringList names;
    for (const auto& [name, entry] : m_entries)
        if (entry->isStorage)
            names << name;
    return names;
}

bool CompoundStorage::hasStream(const QString& name) const {
    const Entry* entry = find(name);
    return entry && !entry->isStorage;
}

std::int64_t CompoundStorage::streamSize(const QString& name) const {
    const Entry* entry = find(name);
    if (!entry || entry->isStorage)
        return -1;
    if (entry->data)
        return entry->data->bytes.size();
    GsfRef<GsfInput> child(gsf_infile_child_by_name(m_source, name.toUtf8().constData()));
    return child ? gsf_input_size(child.get()) : -1;
}

const std::shared_ptr<CompoundStorage::StreamData>& CompoundStorage::load(const QString& name, Entry& entry) const {
    if (entry.data)
        return entry.data;
    auto data = std::make_shared<StreamData>();
    if (entry.inSource) {
        GsfRef<GsfInput> child(gsf_infile_child_by_name(m_source, name.toUtf8().constData()));
        if (!child)
            pmvImage::fail(STG_E_READFAULT, kRead, QStringLiteral("Cannot read \"%1\".").arg(name));
        data->bytes = readWholeStream(child.get(), m_file.sourceSize(), name);
    }
    entry.data = std::move(data);
    return entry.data;
}

QByteArray CompoundStorage::readStream(const QString& name) const {
    auto* entry = const_cast<CompoundStorage*>(this)->find(name);
    if (!entry || entry->isStorage)
        pmvImage::fail(STG_E_FILENOTFOUND, kRead, QStringLiteral("There is no stream \"%1\".").arg(name));
    return load(name, *entry)->bytes;
}

void CompoundStorage::writeStream(const QString& name, const QByteArray& bytes) {
    checkWritable();
    checkName(name);
    auto& slot = m_entries[name];
    if (!slot || slot->isStorage)
        slot = std::make_unique<Entry>();
    auto data = std::make_shared<StreamData>();
    data->bytes = bytes;
    data->dirty = true;
    slot->data = std::move(data);
}

void CompoundStorage::remove(const QString& name) {
    checkWritable();
    m_entries.erase(name);
}

CompoundStorage* CompoundStorage::openStorage(const QString& name) {
    Entry* entry = find(name);
    if (!entry || !entry->isStorage)
        return nullptr;
    if (!entry->storage) {
        GsfRef<GsfInput> child;
        if (entry->inSource)
            child.reset(gsf_infile_child_by_name(m_source, name.toUtf8().constData()));
        if (entry->inSource && !child)
            pmvImage::fail(STG_E_READFAULT, kRead, QStringLiteral("Cannot read \"%1\".").arg(name));
        GsfInfile* source = child ? GSF_INFILE(child.get()) : nullptr;
        entry->storage = std::make_unique<CompoundStorage>(m_file, source, m_path + name + QLatin1Char('/'));
    }
    return entry->storage.get();
}

CompoundStorage* CompoundStorage::createStorage(const QString& name) {
    if (CompoundStorage* existing = openStorage(name))
        return existing;
    checkWritable();
    checkName(name);
    auto entry = std::make_unique<Entry>();
    entry->isStorage = true;
    entry->storage = std::make_unique<CompoundStorage>(m_file, nullptr, m_path + name + QLatin1Char('/'));
    CompoundStorage* storage = entry->storage.get();
    m_entries[name] = std::move(entry);
    return storage;
}

HRESULT CompoundStorage::openStream(const QString& name, StreamAccess access, IStream** stream) {
    if (!stream)
        return STG_E_INVALIDPOINTER;
    *stream = nullptr;
    Entry* entry = find(name);
    if (!entry || entry->isStorage)
        return STG_E_FILENOTFOUND;
    if (access == StreamAccess::ReadWrite && isReadOnly())
        return STG_E_ACCESSDENIED;
    try {
        *stream = new CompoundStream(load(name, *entry), access);
    } catch (const pmvImage::Error& error) {
        return error.hr();
    }
    return S_OK;
}

HRESULT CompoundStorage::createStream(const QString& name, IStream** stream) {
    if (!hasStream(name)) {
        try {
            writeStream(name, QByteArray());
        } catch (const pmvImage::Error& error) {
            return error.hr();
        }
    }
    return openStream(name, StreamAccess::ReadWrite, stream);
}

void CompoundStorage::writeTo(GsfOutfile* out) const {
    if (GSF_IS_OUTFILE_MSOLE(out))
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out), m_classId.data());
    for (const auto& [name, entry] : m_entries) {
        if (m_file.m_saveHook)
            m_file.m_saveHook(m_path + name);
        if (!entry->isStorage) {
            if (entry->data || !entry->inSource) {
                writeStreamChild(out, name, entry->data ? entry->data->bytes : QByteArray());
            } else {
                GsfRef<GsfInput> child(gsf_infile_child_by_name(m_source, name.toUtf8().constData()));
                if (!child)
                    pmvImage::fail(STG_E_READFAULT, QStringLiteral("save"),
                                   QStringLiteral("Cannot read \"%1\".").arg(name));
                copyStreamChild(out, name, child.get());
            }
            continue;
        }
        GsfOutput* dir = gsf_outfile_new_child(out, name.toUtf8().constData(), TRUE);
        if (!dir)
            pmvImage::fail(STG_E_WRITEFAULT, QStringLiteral("save"), QStringLiteral("Cannot create \"%1\".").arg(name));
        try {
            if (entry->storage) {
                entry->storage->writeTo(GSF_OUTFILE(dir));
            } else {
                GsfRef<GsfInput> child(gsf_infile_child_by_name(m_source, name.toUtf8().constData()));
                if (!child)
                    pmvImage::fail(STG_E_READFAULT, QStringLiteral("save"),
                                   QStringLiteral("Cannot read \"%1\".").arg(name));
                copyStorage(GSF_INFILE(child.get()), GSF_OUTFILE(dir), m_path + name + QLatin1Char('/'),
                            m_file.m_saveHook);
            }
        } catch (...) {
            gsf_output_close(dir);
            g_object_unref(dir);
            throw;
        }
        const bool closed = gsf_output_close(dir);
        g_object_unref(dir);
        if (!closed)
            pmvImage::fail(STG_E_WRITEFAULT, QStringLiteral("save"), QStringLiteral("Cannot write \"%1\".").arg(name));
    }
}

} // namespace cfile
