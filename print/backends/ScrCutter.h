#pragma once
// CSCRCutter, the "SCR" cutting machine: it heads every batch with a header
// page, lists every printed piece in its information file "<batch>.TXT"
// (16 comma-separated fields a line, CR LF, in the cutter software's 8-bit
// code page), describes itself and each order for print-job files and draws
// a 32-module barcode with the piece's number beside each piece.
#include "platform/WholeFile.h"
#include "print/PrintSettings.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class CutterHeaderPage;

// The cutter's settings, one record per process, kept in the profile section
// "Print\Cutter\SCR".
struct ScrCutterSettings {
    static constexpr int kLineCount = 4;
    QString Path;
    int BatchFrom = 32767;
    int BatchTo = 65530;
    int BatchNext = 32767;
    bool OtherSide = false;
    std::array<QString, kLineCount> Lines;
    // Read, never written.
    double HeaderWidth = 5.0;
    // The 8-bit code page the cutter software reads; read, never written.
    QString Codec = QStringLiteral("Windows-1252");

    // Missing values keep the current ones (Lines and HeaderWidth their
    // defaults).
    void Load();
    // Writes Path, the batch numbers, Other Side and Lines.
    void Save() const;
};
ScrCutterSettings& TheScrCutterSettings();

// Runs the setup dialog (registered by the widget side); false when none is.
using CutterSetupRunner = std::function<bool(QWidget* parent)>;
void SetScrCutterSetupRunner(CutterSetupRunner runner);

class CSCRCutter : public CCutter {
public:
    static constexpr double kMarkSize = 0.05;
    static constexpr int kEnvelopeLineLength = 80;

    // Reads the settings from the profile.
    CSCRCutter();
    // Writes the settings back to the profile.
    ~CSCRCutter() override;

    QString GetName() override { return QStringLiteral("SCR"); }
    bool RunSetup(QWidget* parent) override;
    double GetMarkSize() override { return kMarkSize; }
    bool IsOtherSide() override;
    PrintablePagePtr MakeBatchHeaderPage(double paperWidth) override;
    bool UsesFileNames() override { return false; }
    bool Begin(const QString& jobName, bool toMemory) override;
    bool End(bool ok) override;
    bool BeginOrder(CInfoSource* order) override;
    bool WriteItemLine(const QString& name, double lengthInches, int copies) override;
    void DrawMarks(QPainter& painter, const QRect& rect, double targetWidth, double targetHeight,
                   int markCode) override;
    bool IsToMemory() override { return m_toMemory; }
    QString GetInfoString() override;
    QString GetOrderLines() override;

    int GetBatchNumber() const { return m_batch; }
    const QString& GetOutputPath() const { return m_outputPath; }
    // The lines of a batch written to memory, each ended by CR LF.
    const QString& GetMemoryText() const { return m_memoryText; }

    // An envelope line from its expanded template: the first 80 characters,
    // with commas, tabs and every other control character as "_".
    static QString MakeEnvelopeLine(const QString& expanded);

private:
    void WriteLine(const QString& line);
    void Reset();

    std::shared_ptr<CutterHeaderPage> m_headerPage;
    QString m_outputPath;
    std::unique_ptr<WholeFile> m_file;
    QString m_memoryText;
    bool m_toMemory = false;
    bool m_begun = false;
    int m_batch = 0;
    int m_orderCount = 0;
    int m_itemCounter = -1;
    int m_orderLines = 0;
    std::array<QString, ScrCutterSettings::kLineCount> m_envelope;
};

// Draws the 32-module code of number beside the rectangle (see DrawMarks).
void DrawCutterBarcode(QPainter& painter, const QRect& rect, double targetWidth, double targetHeight, int markCode,
                       int number);
