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

    // Turns the written file into copies "<name>[1].<ext>" to
    // "<name>[copies].<ext>" beside it (the written file becomes the first);
    // the first name, or empty after a failure (recorded).
    QString MakeNumberedCopies(const QString& path, int copies);

    // The digest of the settings that make cached files of this output
    // interchangeable: resolution, format and quality.
    static QByteArray SettingsDigest(int dpi, int format, int quality);

private:
    struct KeyLess {
        bool operator()(const QByteArray& a, const QByteArray& b) const;
    };

    // One file: the whole page (piece null, section -1) or one piece.
    bool WriteFile(PrintProgress* context, PrintablePage* page, CPage& renderPage, const CutStrip* piece, int copies,
                   int position, int section);
    // Copies a file already made for the key; false when there is none or
    // the copy failed (the key is then forgotten).
    bool Reuse(const QByteArray& key, const QString& path);
    // Renders and writes; false after a failure (recorded) or an abort.
    bool Render(CPage& page, const CutStrip* piece, const QString& path);
    void Remember(CPage& page, const QByteArray& key, const QString& path);
    // The hidden name a page's file is written under beside its own.
    static QString PassingName(const QString& path);
    // Puts a written file under its name (on the print thread); throws as a
    // failed write does.
    void PlaceFile(const QString& passing, const QString& path, int ticket);
    // Makes the names given since the last write durable with their folder.
    void SyncPlacedFolder();
    // Tells the page whole once its files are in place.
    void AnnounceWholePage();

    Variant m_lut;
    SharpenSettings m_sharpen{false, 3, 100};
    std::map<QByteArray, QString, KeyLess> m_written;
    QString m_placedFolder;   // where a name was given that no folder sync has covered yet
    PageWriteBehind m_writes; // last, so that it is finished before the rest goes
};

// Registers the bitmap output's maker with CreatePrintTo.
void RegisterBitmapPrintTo();
