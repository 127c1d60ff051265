/*
 * Lets libgsf read from an ILockBytes by registering a GsfInput subclass with GObject.
 * newLockBytesInput makes the object, takes a reference on the bytes and sets the size; libgsf
 * then calls the functions entered in the class table. Finalizing gives the reference back.
 */
#include "templates/file/LockBytesInput.h"

#include "platform/Stream.h"

#include <gsf/gsf-impl-utils.h>
#include <gsf/gsf-input-impl.h>

#include <vector>

namespace {

// The GsfInput must stay the first member, as the casts between the two types rely on it. GObject
// allocates this struct without running C++ constructors, so the vector is a pointer, made in the
// init function and deleted in finalize.
struct LockBytesInput {
    GsfInput input;
    ILockBytes* bytes;
    std::vector<guint8>* buffer; // what a read without a buffer of the caller returns
};

struct LockBytesInputClass {
    GsfInputClass inputClass;
};

GObjectClass* g_parentClass = nullptr;

LockBytesInput* self(GsfInput* input) {
    return reinterpret_cast<LockBytesInput*>(input);
}

void lockBytesInputFinalize(GObject* object) {
    auto* input = reinterpret_cast<LockBytesInput*>(object);
    if (input->bytes)
        input->bytes->Release();
    delete input->buffer;
    g_parentClass->finalize(object);
}

// Null means failure, and a short read counts as one. Without a caller's buffer the result points
// into the object's own, which the next such read overwrites.
const guint8* lockBytesInputRead(GsfInput* input, size_t count, guint8* into) {
    LockBytesInput* in = self(input);
    if (!into) {
        if (in->buffer->size() < count)
            in->buffer->resize(count);
        into = in->buffer->data();
    }
    std::uint32_t read = 0;
    const auto offset = static_cast<std::uint64_t>(gsf_input_tell(input));
    if (count > 0xFFFFFFFFu || FAILED(in->bytes->ReadAt(offset, into, static_cast<std::uint32_t>(count), &read)) ||
        read != count)
        return nullptr;
    return into;
}

// The position is kept by GsfInput itself; every offset is readable.
gboolean lockBytesInputSeek(GsfInput*, gsf_off_t, GSeekType) {
    // In libgsf FALSE means the seek succeeded.
    return FALSE;
}

GsfInput* lockBytesInputDup(GsfInput* input, GError**) {
    return cfile::newLockBytesInput(self(input)->bytes);
}

void lockBytesInputInit(GTypeInstance* object, gpointer) {
    auto* input = reinterpret_cast<LockBytesInput*>(object);
    input->bytes = nullptr;
    input->buffer = new std::vector<guint8>();
}

void lockBytesInputClassInit(gpointer klass, gpointer) {
    auto* objectClass = static_cast<GObjectClass*>(klass);
    auto* inputClass = static_cast<GsfInputClass*>(klass);
    objectClass->finalize = lockBytesInputFinalize;
    inputClass->Dup = lockBytesInputDup;
    inputClass->Read = lockBytesInputRead;
    inputClass->Seek = lockBytesInputSeek;
    g_parentClass = static_cast<GObjectClass*>(g_type_class_peek_parent(objectClass));
}

// The static registers the type once, since GObject refuses a second type of the same name.
GType lockBytesInputType() {
    static const GType type = g_type_register_static_simple(GSF_INPUT_TYPE, "QuenvarLockBytesInput",
                                                            sizeof(LockBytesInputClass), lockBytesInputClassInit,
                                                            sizeof(LockBytesInput), lockBytesInputInit, GTypeFlags(0));
    return type;
}

} // namespace

namespace cfile {

// Returns null, with no reference taken, when there are no bytes or their size is unknown. The
// size is fixed here, so later growth goes unseen.
GsfInput* newLockBytesInput(ILockBytes* bytes) {
    STATSTG stat;
    if (!bytes || FAILED(bytes->Stat(&stat, 0)))
        return nullptr;
    auto* input = static_cast<LockBytesInput*>(g_object_new(lockBytesInputType(), nullptr));
    bytes->AddRef();
    input->bytes = bytes;
    gsf_input_set_size(GSF_INPUT(input), static_cast<gsf_off_t>(stat.cbSize));
    return GSF_INPUT(input);
}

} // namespace cfile
