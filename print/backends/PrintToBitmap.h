#pragma once
// CPrintToBitmap: the output to bitmap files. Each page is rendered at the
// bitmap resolution of the print settings and written as one image file into
// the bitmap output folder, or one file per piece when its template has cut
// marks and they are honoured. The look-up table, sharpening, mirroring and
// rotation of the settings apply while writing. A page already written in
// the command, or kept in the page cache, is copied instead of rendered;
// several copies can become numbered files.
#include "base/options/SharpenSettings.h"
#include "platform/Variant.h"
#include "print/backends/PageWriteBehind.h"
#include "print/backends/PrintTo.h"

#include <QByteArray>
#include <QString>

#include <map>

class CPage;
struct CutStrip;

class CPrintToBitmap : public CPrintTo {
public:
    // The look-up table and sharpening are taken from the settings now;
    // changes during the run do not reach it.
    explicit CPrintToBitmap(CTheDocument* document);
    ~CPrintToBitmap() override;

    // Every page is files of its own.
    bool WritesPageFiles() const override { return true; }
    bool BeginJob(const QString& name) override;
    using CPrintTo::OutputPage;
    bool OutputPage(PrintProgress* context, PrintablePage* page, int* pieceCounter, bool countOnly, int copies,
                    int position) override;
    bool EndPage(PrintProgress* context, bool ok) override;
    // Waits for the last page's file; false after a failure to write it
    // (recorded).
    bool CloseDocument(PrintProgress* context, bool ok) override;

    // The digest of the settings that make cached files of this output
    // interchangeable: resolution, format and quality.
    static QByteArray SettingsDigest(int dpi, int format, int quality);

protected:
    // With the copies setting and more than one copy, unless pages are drawn
    // afresh.
    bool NumbersCopies(int copies) const override;

private:
    struct KeyLess {
        bool operator()(const QByteArray& a, const QByteArray& b) const;
    };

    // One file: the whole page (piece null, section -1) or one piece.
    bool WriteFile(PrintProgress* context, PrintablePage* page, CPage& renderPage, const CutStrip* piece, int copies,
                   int position, int section);
    // Copies a file already made for the key to path; false when there is
    // none or the copy failed (the key is then forgotten).
    bool Reuse(const QByteArray& key, const QString& path);
    // Renders and writes under passing (path naming the file in a failure);
    // false after a failure (recorded) or an abort.
    bool Render(CPage& page, const CutStrip* piece, const QString& passing, const QString& path);
    // Keeps the file of the key, at path once its page is whole (at written
    // until then), for reuse in the run and the page cache.
    void Remember(CPage& page, const QByteArray& key, const QString& path, const QString& written);
    // Copies the file written for path into copies 2 to copies of its
    // numbered names (the written one is the first), each under a passing
    // name until the page is whole; false after a failure (recorded).
    bool MakeNumberedCopies(const QString& written, const QString& path, int copies);
    // Names the page's files once they are all written, and tells it whole.
    void AnnounceWholePage();

    Variant m_lut;
    SharpenSettings m_sharpen{false, 3, 100};
    std::map<QByteArray, QString, KeyLess> m_written;
    PageWriteBehind m_writes; // last, so that it is finished before the rest goes
};

// Registers the bitmap output's maker with CreatePrintTo.
void RegisterBitmapPrintTo();
