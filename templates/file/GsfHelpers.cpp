/*
 * Wraps the libgsf calls that read, write and copy the elements of a compound file, turning their
 * failure results into pmvImage::Error. copyStorage walks a source tree and recurses into
 * storages, while streams go through copyStreamChild block by block. New children end in
 * closeChild when all went well; on an error they are closed and released before the throw. The
 * callers keep ownership of the storages and sources they pass in.
 */
#include "templates/file/GsfHelpers.h"

#include "imaging/Error.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-outfile-msole.h>

#include <climits>
#include <mutex>

namespace cfile {

namespace {
// Compound files made by real programs nest a handful of levels.
constexpr int kMaxStorageDepth = 64;
constexpr gsf_off_t kStreamReadBlock = 1 << 20;
} // namespace

// Handlers are process-wide, so they are set once, even with several threads calling.
// G_LOG_LEVEL_ERROR is left out of the levels, so GLib's fatal messages still get through.
void quietLibgsfWarnings() {
    static std::once_flag once;
    std::call_once(once, [] {
        const auto levels =
                static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_MESSAGE);
        auto drop = [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {};
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, levels, drop, nullptr);
    });
}

// The text is copied before the error is freed; the caller must not use its pointer afterwards.
QString takeErrorText(GError* error, const QString& fallback) {
    if (!error)
        return fallback;
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    return text;
}

// The type test comes first because the cast and the count need an infile. An empty storage has 0
// children and still counts as a storage.
bool isStorage(GsfInput* child) {
    return GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
}

// Reads from the child's current position, so the child must stand at its start. An empty stream
// skips the loop and gives an empty array.
QByteArray readWholeStream(GsfInput* child, qint64 sourceSize, const QString& name) {
    const QString read = QStringLiteral("read");
    const gsf_off_t size = gsf_input_size(child);
    // INT_MAX is a limit too, because the size is cast to int for the QByteArray below.
    if (size < 0 || size > sourceSize || size > INT_MAX)
        pmvImage::fail(STG_E_DOCFILECORRUPT, read,
                       QStringLiteral("The stream \"%1\" claims %2 bytes: the file is damaged.")
                               .arg(name, QString::number(size)));
    // The array can stay unfilled here: the loop either overwrites every byte or throws.
    QByteArray bytes(static_cast<int>(size), Qt::Uninitialized);
    for (gsf_off_t done = 0; done < size;) {
        // A stream of 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB.
        const gsf_off_t block = std::min(kStreamReadBlock, size - done);
        auto* target = reinterpret_cast<guint8*>(bytes.data() + done);
        if (!gsf_input_read(child, static_cast<size_t>(block), target))
            pmvImage::fail(STG_E_READFAULT, read,
                           QStringLiteral("Cannot read \"%1\": the file is damaged or cut short.").arg(name));
        done += block;
    }
    return bytes;
}

// The length counts UTF-16 units: 31 pass, 32 are refused. A space (0x20) is the lowest character
// allowed.
void checkElementName(const QString& name) {
    static const QString forbidden = QStringLiteral("/\\:!");
    bool bad = name.isEmpty() || name.size() > kMaxElementName;
    for (QChar c : name)
        bad = bad || forbidden.contains(c) || c.unicode() < 0x20;
    if (bad)
        pmvImage::fail(STG_E_INVALIDNAME, QStringLiteral("write"),
                       QStringLiteral("\"%1\" is not a valid element name.").arg(name));
}

// Takes over the caller's reference and drops it before it may throw, so the caller must not touch
// child afterwards.
static void closeChild(GsfOutput* child, const QString& name) {
    const bool closed = gsf_output_close(child);
    g_object_unref(child);
    if (!closed)
        pmvImage::fail(STG_E_WRITEFAULT, QStringLiteral("save"), QStringLiteral("Cannot write \"%1\".").arg(name));
}

void writeStreamChild(GsfOutfile* out, const QString& name, const QByteArray& bytes) {
    GsfOutput* child = gsf_outfile_new_child(out, name.toUtf8().constData(), FALSE);
    if (!child)
        pmvImage::fail(STG_E_WRITEFAULT, QStringLiteral("save"), QStringLiteral("Cannot create \"%1\".").arg(name));
    // Empty bytes skip the write but still leave an empty stream in the file.
    const bool written = bytes.isEmpty() || gsf_output_write(child, static_cast<size_t>(bytes.size()),
                                                             reinterpret_cast<const guint8*>(bytes.constData()));
    if (!written) {
        // The result of this close does not matter, since the function throws anyway; the child is
        // closed so that out is not left with an open one.
        gsf_output_close(child);
        g_object_unref(child);
        pmvImage::fail(STG_E_WRITEFAULT, QStringLiteral("save"), QStringLiteral("Cannot write \"%1\".").arg(name));
    }
    closeChild(child, name);
}

void copyStreamChild(GsfOutfile* out, const QString& name, GsfInput* source) {
    GsfOutput* child = gsf_outfile_new_child(out, name.toUtf8().constData(), FALSE);
    if (!child)
        pmvImage::fail(STG_E_WRITEFAULT, QStringLiteral("save"), QStringLiteral("Cannot create \"%1\".").arg(name));
    // gsf_input_copy reads in blocks, so a size the file cannot back fails
    // on the read instead of allocating it.
    if (gsf_input_seek(source, 0, G_SEEK_SET) || !gsf_input_copy(source, child)) {
        gsf_output_close(child);
        g_object_unref(child);
        pmvImage::fail(STG_E_READFAULT, QStringLiteral("save"),
                       QStringLiteral("Cannot copy \"%1\": the file is damaged.").arg(name));
    }
    closeChild(child, name);
}

// Depth counts from 0 at the top call, so 64 levels below it are copied and the 65th is refused.
// This bounds the recursion on a damaged file.
void copyStorage(GsfInfile* in, GsfOutfile* out, const QString& prefix, const ElementHook& hook, int depth) {
    if (depth > kMaxStorageDepth)
        pmvImage::fail(STG_E_DOCFILECORRUPT, QStringLiteral("save"), QStringLiteral("Storages nest too deeply."));
    if (GSF_IS_INFILE_MSOLE(in) && GSF_IS_OUTFILE_MSOLE(out)) {
        guint8 clsid[16] = {};
        if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(in), clsid))
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out), clsid);
    }
    const int count = gsf_infile_num_children(in);
    for (int i = 0; i < count; ++i) {
        const char* rawName = gsf_infile_name_by_index(in, i);
        const QString name = QString::fromUtf8(rawName ? rawName : "");
        // Runs before the child is opened, so a hook that throws stops the copy ahead of that
        // element. With prefix "@Images/" and a child "a" it gets "@Images/a", and the children of
        // "a" get "@Images/a/" as prefix.
        if (hook)
            hook(prefix + name);
        GsfRef<GsfInput> child(gsf_infile_child_by_index(in, i));
        if (!child)
            pmvImage::fail(STG_E_READFAULT, QStringLiteral("save"),
                           QStringLiteral("Cannot read \"%1\": the file is damaged.").arg(name));
        if (isStorage(child.get())) {
            GsfOutput* dir = gsf_outfile_new_child(out, name.toUtf8().constData(), TRUE);
            if (!dir)
                pmvImage::fail(STG_E_WRITEFAULT, QStringLiteral("save"),
                               QStringLiteral("Cannot create \"%1\".").arg(name));
            try {
                copyStorage(GSF_INFILE(child.get()), GSF_OUTFILE(dir), prefix + name + QLatin1Char('/'), hook,
                            depth + 1);
            } catch (...) {
                gsf_output_close(dir);
                g_object_unref(dir);
                throw;
            }
            // Stays outside the try: closeChild releases dir even when it throws, and the catch
            // above would release it again.
            closeChild(dir, name);
        } else {
            copyStreamChild(out, name, child.get());
        }
    }
}

} // namespace cfile
