#pragma once
// CPrintToBmpDump: print output through a printer plug-in (output type 3).
// For every page (or cut piece) the plug-in says where the file goes; the
// page is rendered at the plug-in's resolution, turned and sized to its
// paper, written under a passing name in that folder, recorded with its
// component (the placing listener), moved into place and announced. Job, page and file boundaries reach the plug-in, and it reads
// the order, customer and product fields through the field source. With the
// cutter on every piece is recorded and marked.
#include "base/options/SharpenSettings.h"
#include "platform/Variant.h"
#include "print/backends/PrintTo.h"
#include "print/plugins/PluginPaperFit.h"
#include "print/plugins/PrinterPlugin.h"

#include <QByteArray>
#include <QString>

#include <map>

class CBmpDumpInfoSource;
class CCutter;
class CPage;
struct CutStrip;

class CPrintToBmpDump : public CPrintTo {
public:
    explicit CPrintToBmpDump(CTheDocument* document);
    // Releases the field source and the plug-in; the plug-in is not told.
    ~CPrintToBmpDump() override;

    bool BeginOrder(CInfoSource* order) override;
    bool BeginItem(CInfoSource* item) override;
    bool BeginJob(const QString& name, CInfoSource* jobSource) override;
    using CPrintTo::OutputPage;
    bool OutputPage(PrintProgress* context, PrintablePage* page, int* pieceCounter, bool countOnly, int copies,
                    int position) override;
    bool EndJob(bool ok) override;
    // The plug-in paper's width.
    double GetHeaderWidth() override;

    // Shows the plug-in's failure in a box: its own description, else the
    // system's text, else "Error 0x…".
    void ReportPluginError(HRESULT code);
    // The written file at path becomes "#copy#" -> 1, and copies 2 to copies
    // are made of it; the first name, or empty after a failure (recorded).
    QString MakeCopyFiles(const QString& path, int copies);

    const PluginOutputValues& OutputValues() const { return m_values; }
    const PluginPaper& Paper() const { return m_paper; }

private:
    struct KeyLess {
        bool operator()(const QByteArray& a, const QByteArray& b) const;
    };
    struct Piece;

    bool PluginFailed(HRESULT code);
    bool BeginPluginPage(PrintablePage* page, int pieces, int copies);
    bool WritePieces(PrintProgress* context, PrintablePage* page, CPage& renderPage, int copies, int position);
    // One page or piece (null for the whole page) in its passes.
    bool WriteFile(PrintProgress* context, PrintablePage* page, CPage& renderPage, const CutStrip* piece, int copies,
                   int position, int section);
    bool WritePass(PrintProgress* context, PrintablePage* page, CPage& renderPage, const Piece& piece, int copies);
    bool Reuse(const QByteArray& key, const QString& path);
    // Renders and writes under passing (path naming the file in a failure);
    // false after a failure (recorded) or an abort. A failure to write tells
    // the plug-in and reaches the caller.
    bool Render(CPage& renderPage, const Piece& piece, const QString& passing, const QString& path);
    // How many files a page or piece of the copies is written as: one a
    // copy where each copy is a file of its own, else one.
    static int FilePasses(int copies);
    // Puts the file written at passing under path (PlaceFile); false after a
    // failure (recorded, and told to the plug-in).
    bool Place(const QString& passing, const QString& path);
    void Remember(CPage& renderPage, const QByteArray& key, const QString& path);
    CCutter* ActiveCutter() const;

    QObject* m_object = nullptr;
    PrinterPlugin* m_plugin = nullptr;
    PrinterPluginPageStart* m_pageStart = nullptr;
    PrinterPluginPaperForSize* m_paperForSize = nullptr;
    PrinterPluginPaperForSize2* m_paperForSize2 = nullptr;
    PluginOutputValues m_values;
    PluginPaper m_paper;
    CBmpDumpInfoSource* m_source = nullptr;
    Variant m_lut;
    SharpenSettings m_sharpen{false, 3, 100};
    std::map<QByteArray, QString, KeyLess> m_written;
};

// Registers the plug-in output's maker with CreatePrintTo.
void RegisterBmpDumpPrintTo();
