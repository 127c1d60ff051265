#pragma once
// Small helpers around libgsf and GLib: owned references, the error text of a
// GError, and copying a whole storage.
#include <gsf/gsf.h>

#include <QString>

#include <functional>
#include <memory>

namespace cfile {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object)
            g_object_unref(object);
    }
};
template <typename T>
using GsfRef = std::unique_ptr<T, GObjectUnref>;

// libgsf warns on stderr about every flaw of a damaged file; this layer
// reports failures itself, so those messages are dropped. Safe to call often.
void quietLibgsfWarnings();

// The message of a GError (freed here), or fallback when there is none.
QString takeErrorText(GError* error, const QString& fallback);

// True for a child that is a storage (a stream answers -1 children).
bool isStorage(GsfInput* child);

// The whole of a stream child of a file of sourceSize bytes. The size the
// directory claims is checked before anything is allocated: no stream can be
// longer than the file that holds it (STG_E_DOCFILECORRUPT); a short read
// throws STG_E_READFAULT. name is the stream's, for the message.
QByteArray readWholeStream(GsfInput* child, qint64 sourceSize, const QString& name);

// Called with each element's path before it is written (may be empty).
using ElementHook = std::function<void(const QString& elementPath)>;

// Copies every stream and storage of in into out, with the class ids;
// prefix is the storage's path for the hook ("@Images/"). Throws
// pmvImage::Error (STG_E_DOCFILECORRUPT for nesting deeper than any real
// file, STG_E_READFAULT / STG_E_WRITEFAULT).
void copyStorage(GsfInfile* in, GsfOutfile* out, const QString& prefix, const ElementHook& hook, int depth = 0);

// Refuses (STG_E_INVALIDNAME) a name a compound file cannot hold: empty,
// longer than 31 characters, with a control character or one of / \ : !.
void checkElementName(const QString& name);

// Writes bytes into a new stream child of out and closes it.
void writeStreamChild(GsfOutfile* out, const QString& name, const QByteArray& bytes);
// Copies the source stream into a new stream child of out and closes it.
void copyStreamChild(GsfOutfile* out, const QString& name, GsfInput* source);

} // namespace cfile
