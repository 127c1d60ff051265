#include "print/pdf/Document.h"

#include "print/pdf/Error.h"
#include "print/pdf/Numbers.h"
#include "print/pdf/OutputFile.h"

#include <QRandomGenerator>

#include <cstdio>

namespace pdf {

namespace {

// The cross-reference table gives each position ten digits.
constexpr qint64 kMaxPosition = 9999999999LL;
constexpr int kFileIdBytes = 16;

QByteArray CrossReferenceEntry(qint64 position, bool free) {
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010lld %05d %c\r\n", static_cast<long long>(position), free ? 65535 : 0,
                  free ? 'f' : 'n');
    return QByteArray(entry, 20);
}

} // namespace

Document::Document(const QString& path, double version) : m_path(path), m_file(std::make_unique<OutputFile>(path)) {
    Guarded([&] { WriteHeader(version); });
}

Document::~Document() {
    if (m_state != State::Open)
        return;
    try {
        Close();
    } catch (...) {
        // Close has deleted the file: nothing incomplete is left behind.
    }
}

void Document::WriteHeader(double version) {
    m_file->Write("%PDF-" + FormatFileReal(version) + kLineEnd);
    // A comment of bytes above 127 tells transfer programs the file is binary.
    m_file->Write(QByteArray("%\x7F\x80\x81\x82", 5) + kLineEnd + kLineEnd);
    m_positions.push_back(0); // the head of the free list
}

void Document::RequireOpen() const {
    if (m_state == State::Closed)
        throw Error(QStringLiteral("The PDF file %1 is already closed").arg(m_path));
    if (m_state == State::Failed)
        throw Error(QStringLiteral("The PDF file %1 was abandoned after an earlier failure").arg(m_path));
}

void Document::RequireReserved(ObjectRef ref) const {
    if (ref.IsNull() || ref.number >= m_positions.size() || m_positions[ref.number] != 0)
        throw Error(QStringLiteral("Object %1 of the PDF file %2 is not reserved or written twice")
                            .arg(ref.number)
                            .arg(m_path));
}

void Document::Guarded(const std::function<void()>& work) {
    RequireOpen();
    try {
        work();
    } catch (...) {
        Fail();
        throw;
    }
}

void Document::Fail() {
    if (m_state == State::Open)
        m_file->Discard();
    m_state = State::Failed;
}

ObjectRef Document::NewObjectNumber() {
    RequireOpen();
    m_positions.push_back(0);
    return ObjectRef{static_cast<std::uint32_t>(m_positions.size() - 1)};
}

ObjectRef Document::WriteObject(const Object& value) {
    const ObjectRef ref = NewObjectNumber();
    WriteObjectAt(ref, value);
    return ref;
}

void Document::WriteObjectAt(ObjectRef ref, const Object& value) {
    Guarded([&] {
        RequireReserved(ref);
        const qint64 position = m_file->Position();
        QByteArray text = QByteArray::number(ref.number) + " 0 obj" + kLineEnd;
        value.AppendTo(text, 1);
        text += kLineEnd + "endobj" + kLineEnd + kLineEnd;
        m_file->Write(text);
        m_positions[ref.number] = position;
    });
}

void Document::Close() {
    Guarded([&] {
        // A document without pages still gets its (empty) pages tree.
        if (m_pagesTree.IsNull())
            m_pagesTree = NewObjectNumber();
        Dictionary pages("Pages");
        pages["Kids"] = Array(m_pages.begin(), m_pages.end());
        pages["Count"] = static_cast<qint64>(m_pages.size());
        WriteObjectAt(m_pagesTree, pages);

        Dictionary catalog("Catalog");
        catalog["Pages"] = m_pagesTree;
        const ObjectRef root = WriteObject(catalog);

        WriteCrossReferenceAndTrailer(root);
        m_file->Finish();
        m_state = State::Closed;
    });
}

void Document::WriteCrossReferenceAndTrailer(ObjectRef catalog) {
    for (std::size_t number = 1; number < m_positions.size(); ++number) {
        if (m_positions[number] == 0)
            throw Error(QStringLiteral("Object %1 of the PDF file %2 was reserved but never written")
                                .arg(number)
                                .arg(m_path));
    }
    m_file->Write(kLineEnd);
    const qint64 xref = m_file->Position();
    if (xref > kMaxPosition)
        throw Error(QStringLiteral("The PDF file %1 is too large").arg(m_path));
    QByteArray text = "xref" + kLineEnd + "0 " + QByteArray::number(qulonglong(m_positions.size())) + kLineEnd;
    text.reserve(text.size() + 20 * static_cast<int>(m_positions.size()) + 256);
    for (std::size_t number = 0; number < m_positions.size(); ++number)
        text += CrossReferenceEntry(m_positions[number], number == 0);

    QByteArray id(kFileIdBytes, Qt::Uninitialized);
    for (char& byte : id)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    Dictionary trailer;
    trailer["Size"] = static_cast<qint64>(m_positions.size());
    trailer["Root"] = catalog;
    trailer["ID"] = Array{Object::Bytes(id), Object::Bytes(id)};
    text += "trailer" + kLineEnd;
    Object(trailer).AppendTo(text, 1);
    text += kLineEnd + "startxref" + kLineEnd + QByteArray::number(xref) + kLineEnd + "%%EOF";
    m_file->Write(text);
}

void Document::Abort() {
    if (m_state == State::Open)
        m_file->Discard();
    if (m_state != State::Failed)
        m_state = State::Closed;
}

} // namespace pdf
