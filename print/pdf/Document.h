#pragma once
// pdf::Document writes one PDF file from front to back: each object is
// written the moment it is complete and its position kept for the
// cross-reference table; the pages tree, which every page names, has its
// number reserved early and is written at the close.
//
// A document ends in one of two ways: Close writes a complete file, or the
// file is deleted. Any failure (a file that does not open, a write or a read
// that fails, a stream that cannot be compressed, a number reserved and never
// written) raises pdf::Error and deletes the file at once; the document then
// refuses further work.
#include "print/pdf/Image.h"
#include "print/pdf/Object.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace pdf {

class Content;
class Form;
class OutputFile;
class Page;
class StreamObject;

class Document {
public:
    // Creates the file (UTF-8 paths are fine) and writes the header.
    Document(const QString& path, double version);
    // Closes a document still open; when that fails the file is deleted.
    ~Document();

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    ObjectRef NewObjectNumber();
    // Reserves a number and writes the value as that object.
    ObjectRef WriteObject(const Object& value);
    // Writes the value as the object of a number reserved before.
    void WriteObjectAt(ObjectRef ref, const Object& value);

    // Writes the pages tree, the catalog, the cross-reference table and the
    // trailer and closes the file.
    void Close();
    // Closes and deletes the file of a document not yet closed.
    void Abort();

    // Streams, contents and pages.
    // Writes a stream object at a reserved number, setting "Length" (a
    // reference to an integer object written right after the stream when
    // the length is known only after writing) and "Filter".
    void WriteStreamObject(ObjectRef ref, Dictionary dictionary, const StreamObject& stream);
    Dictionary WriteResources(const Content& content);
    // Writes the page's content stream once and one page object per copy.
    void AddPage(const Page& page, unsigned copies);

    // Images, colour spaces, forms and soft masks.
    // Writes one image XObject from a JPEG file, embedded byte for byte or
    // referred to by its path. A file that is no readable 8-bit grey or RGB
    // JPEG gives a zero result and writes nothing.
    ImageRef AddJpeg(const QString& path, bool byReference, const ImageOptions& options);
    // Writes an ICC-based colour space with its profile stream; the number of
    // components comes from the profile's header. Raises, writing nothing,
    // for a profile that is no grey, RGB or CMYK profile.
    ObjectRef AddICCColorSpace(const char* profile, std::uint32_t count);
    ObjectRef WriteForm(const Form& form);
    // The graphics state that applies a grey image as a luminosity soft
    // mask, made once per mask image.
    ObjectRef GetSoftMaskState(ObjectRef maskImage);

    const QString& Path() const { return m_path; }

private:
    enum class State { Open, Closed, Failed };

    void RequireOpen() const;
    // Raises unless the number was reserved and not written yet.
    void RequireReserved(ObjectRef ref) const;
    // Runs work that writes; a failure inside deletes the file and leaves
    // the document failed before it propagates.
    void Guarded(const std::function<void()>& work);
    void Fail();

    void WriteHeader(double version);
    void WriteCrossReferenceAndTrailer(ObjectRef catalog);

    QString m_path;
    std::unique_ptr<OutputFile> m_file;
    State m_state = State::Open;
    // Per object number the position of its first byte; 0 while the number
    // is reserved and not written (no object starts at the header).
    std::vector<qint64> m_positions;
    ObjectRef m_pagesTree;
    std::vector<ObjectRef> m_pages;
    std::map<ObjectRef, ObjectRef> m_softMaskStates; // mask image -> graphics state
};

} // namespace pdf
