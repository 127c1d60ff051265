#pragma once
// CPrintToPdf: the output to PDF files. Each document of the run becomes one
// PDF file: every page, or every piece its cut marks make, is rendered at
// the PDF resolution through the output profile, stored once per file as a
// JPEG image (however often it is drawn) and drawn to fill a page of its
// size; copies share one content stream. The file is written under a
// private temporary name and moved into the output folder complete when the
// document closes, named after the job and the object its pages belong to,
// or numbered; a name another workstation's file takes before the rename
// moves it to the next free one. A document that fails or is aborted leaves
// no file behind.
#include "document/ObjectRef.h"
#include "imaging/Geometry.h"
#include "print/backends/PrintTo.h"
#include "print/pdf/Image.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <map>
#include <functional>
#include <memory>
#include <set>

class CPage;

namespace pdf {
class Document;
}
namespace pmvImage {
class Dib;
}

// The extension of every file this output writes, without its dot.
QString PdfFileExtension();

// The PDF state of the current document.
class CPdf {
public:
    explicit CPdf(CTheDocument* document);
    ~CPdf();
    CPdf(const CPdf&) = delete;
    CPdf& operator=(const CPdf&) = delete;

    // A new PDF under a private temporary name; a document still open is
    // aborted first. Throws on failure.
    void Open();
    bool IsOpen() const { return bool(m_pdf); }
    // The page, or the part of it the piece frame shows, as one PDF page
    // with its copies. Throws on failure.
    void OutputPage(CPage& page, const pmvImage::TPmvFrame& pieceFrame, int copies);
    // keep: finishes the PDF and moves it into the output folder under its
    // name, which it answers (a number it took kept in the profile at once);
    // otherwise deletes it and answers nothing. Throws on failure (the
    // temporary file is deleted).
    QString Close(bool keep);
    // Puts the finished file under its name, never over a file: a name taken
    // at the rename moves it to the next nextName gives, path naming where
    // it went (false with errno set). Without a placer the file is moved
    // there, never over a file.
    using Placer = std::function<bool(const QString& written, QString& path, const CPrintTo::JobFileName& nextName)>;
    void SetPlacer(Placer placer) { m_place = std::move(placer); }

    // The images are stored once per pixel content: a digest of the
    // pixels with their size and format.
    static QByteArray PixelDigest(const QImage& image);

private:
    pdf::ImageRef RenderPageImage(CPage& page, const pmvImage::TPmvFrame& pieceFrame);
    pdf::ImageRef AddImage(const pmvImage::Dib& image);
    pdf::ObjectRef AddMask(const QImage& mask);
    // Writes the bitmap as a JPEG file under a private temporary name and
    // adds it; the file is deleted on every path.
    pdf::ImageRef AddJpegOf(const pmvImage::Dib& image, const pdf::ImageOptions& options);
    void AddColourProfiles();
    // The first free name by the settings: the next number (every number
    // tried used up), or after the job and the pages' owner with the first
    // free counter. Asked again, it gives the next free one.
    QString ChooseName();
    void Reset();

    CTheDocument* m_document;
    QString m_tempPath;
    std::unique_ptr<pdf::Document> m_pdf;
    std::set<ObjectRef> m_owners;
    std::set<ObjectRef> m_subjects;
    std::map<QByteArray, pdf::ImageRef> m_pages;  // by render key
    std::map<QByteArray, pdf::ImageRef> m_images; // by pixel digest
    std::map<QByteArray, pdf::ObjectRef> m_masks; // by pixel digest
    std::set<QByteArray> m_profiles;              // digests of the profiles written
    Placer m_place;
};

class CPrintToPdf : public CPrintTo {
public:
    explicit CPrintToPdf(CTheDocument* document);
    // A document neither closed nor aborted is aborted: its temporary file
    // goes.
    ~CPrintToPdf() override;

    bool BeginJob(const QString& name) override;
    bool OpenDocument(PrintProgress* context) override;
    using CPrintTo::OutputPage;
    bool OutputPage(PrintProgress* context, PrintablePage* page, int* pieceCounter, bool countOnly, int copies,
                    int position) override;
    bool CloseDocument(PrintProgress* context, bool ok) override;
    bool DiscardsUnfinishedJob() const override { return true; }

private:
    bool OutputSheet(CPage& page, const pmvImage::TPmvFrame& frame, int copies);

    CPdf m_pdf;
};

// Registers the PDF output's maker with CreatePrintTo.
void RegisterPdfPrintTo();

// Sees the bytes of every JPEG as it is handed to the PDF writer (tests keep
// them to compare with what the file holds). Returns the previous one.
using PdfJpegObserver = std::function<void(const QByteArray& jpeg)>;
PdfJpegObserver SetPdfJpegObserver(PdfJpegObserver observer);
