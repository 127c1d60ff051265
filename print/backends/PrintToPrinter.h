#pragma once
// The printer back-ends: every page, or every piece its cut marks divide it
// into, is drawn on a sheet whose paper a paper context chooses.
// CPrintToPrinterOne sends the whole run as one print job;
// CPrintToPrinterIndividual starts one job per page or piece. With the
// to-file flag the jobs go to files (the PDF the queue would receive). The
// maker's cutting driver also gets each sheet's cut positions and its
// backprint text.
#include "print/PaperContexts.h"
#include "print/backends/PrintTo.h"
#include "templates/layouts/CutMarks.h"

#include <memory>

class CPrintToPrinter : public CPrintTo {
public:
    CPrintToPrinter(CTheDocument* document, bool printToFile);
    ~CPrintToPrinter() override;

    using CPrintTo::BeginJob;
    using CPrintTo::OutputPage;
    bool BeginJob(const QString& name) override;
    bool OutputPage(PrintProgress* context, PrintablePage* page, int* pieceCounter, bool countOnly, int copies,
                    int position) override;
    bool EndJob(bool ok) override;
    bool PrintsOnPaper() const override { return true; }
    // Asks a paper context of its own, opened at the first page and released
    // when the job begins, as the job asks its own: prepared per page, set up
    // per sheet, nothing drawn. A printer that cannot be opened, or a page
    // that cannot be measured, gives none: the job reports why.
    std::optional<SheetOnPaper> FindPaperMisfit(PrintablePage* page) override;

    // One piece of a cut page, index from 0.
    virtual bool PrintPiece(PrintProgress* context, PrintablePage* page, int copies, int position, int index,
                            const CutStrip& piece, const SheetCuts& cuts) = 0;

    bool PrintWholePage(PrintablePage* page, int copies);
    bool PrintPieces(PrintProgress* context, PrintablePage* page, int copies, int position, const CCutMarks& marks);
    bool PrintPieceSheet(PrintablePage* page, const CutStrip& piece, int copies, const SheetCuts& cuts);
    void ClearCutPositions();
    void SendBackprintText(const QString& text);

    bool IsToFile() const { return m_toFile; }
    CPgContext* PaperContext() const { return m_paper.get(); }

protected:
    // A whole page (no pieces) as the class prints it.
    virtual bool PrintWhole(PrintProgress* context, PrintablePage* page, int copies, int position) = 0;
    // Whether a sheet turned against the printer's orientation is drawn
    // turned into its file.
    virtual bool TurnsFiles() const { return false; }
    // The print system's failures name the file it writes as shown: a page
    // file written under its passing name is shown by its own.
    void ShowFileAs(const QString& written, const QString& shown) {
        m_writtenFile = written;
        m_shownFile = shown;
    }
    // Records a system error code (Win32 numbering); false.
    bool SetSystemError(int code);
    bool SetDeviceError();
    // Ends the device's document; its warning (a job that waits) is kept.
    bool EndDeviceDocument();

private:
    // The paper context that measures pages before the job; null when the
    // printer cannot be opened.
    CPgContext* FitContext();
    // The paper context's device for the sheet with its first page started;
    // null (the error recorded) on failure.
    PrinterDC* StartSheet(float width, float height, int copies, const SheetCuts& cuts);
    // The sheet's drawing and its end: rendered, ended and not aborted.
    bool DrawAndEndSheet(PrinterDC& dc, PrintablePage* page, const CutStrip* piece);

    bool m_toFile;
    QString m_writtenFile, m_shownFile;
    std::unique_ptr<CPgContext> m_paper;
    std::unique_ptr<CPgContext> m_fitPaper;
    bool m_fitOpened = false;
};

// The paper context's mode for the pieces of a cut page: 0 for a single
// piece, else 1 or 2 by the axis of its marks.
int CutModeOf(const CCutMarks& marks, int pieces);
// The cut positions a piece's sheet gets.
SheetCuts CutsOf(const CutStrip& piece);

class CPrintToPrinterOne : public CPrintToPrinter {
public:
    using CPrintToPrinter::CPrintToPrinter;

    bool OpenDocument(PrintProgress* context) override;
    bool CloseDocument(PrintProgress* context, bool ok) override;
    // Printed to a file, an aborted job's file is dropped.
    bool DiscardsUnfinishedJob() const override { return IsToFile(); }
    bool PrintPiece(PrintProgress* context, PrintablePage* page, int copies, int position, int index,
                    const CutStrip& piece, const SheetCuts& cuts) override;

protected:
    bool PrintWhole(PrintProgress* context, PrintablePage* page, int copies, int position) override;

private:
    QString m_outputFile;  // printed to a file: the one the operator chose
    QString m_passingFile; // where the print system writes it until it is named
};

class CPrintToPrinterIndividual : public CPrintToPrinter {
public:
    using CPrintToPrinter::CPrintToPrinter;

    // Printed to files, every page is files of its own.
    bool WritesPageFiles() const override { return IsToFile(); }
    using CPrintToPrinter::OutputPage;
    bool OutputPage(PrintProgress* context, PrintablePage* page, int* pieceCounter, bool countOnly, int copies,
                    int position) override;
    bool EndPage(PrintProgress* context, bool ok) override;
    bool PrintPiece(PrintProgress* context, PrintablePage* page, int copies, int position, int index,
                    const CutStrip& piece, const SheetCuts& cuts) override;

    // The job of one page (index -1) or piece.
    bool StartPageDocument(PrintProgress* context, PrintablePage* page, int copies, int position, int index);
    bool EndPageDocument(PrintProgress* context, bool ok);
    const QString& CurrentOutputFile() const { return m_outputFile; }

protected:
    bool PrintWhole(PrintProgress* context, PrintablePage* page, int copies, int position) override;
    bool TurnsFiles() const override { return true; }

private:
    bool AbortPageDocument();

    QString m_outputFile;
    QString m_passingFile; // where the print system writes m_outputFile
};

// The path last chosen in "Print to file" (kept for the process).
QString LastPrintToFilePath();

// Registers both printer back-ends with the factory.
void RegisterPrinterOutput();
