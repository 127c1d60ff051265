/*
 * Writes a comma-separated list of the printed pieces and draws the barcodes that carry the
 * matching numbers. Begin takes a batch number and opens the output, BeginOrder prepares the
 * order's envelope texts, WriteItemLine numbers and lists each piece, and End commits or drops the
 * file. The item counter ties list and bars together: DrawMarks uses the number left by the latest
 * WriteItemLine, so that call must come before the marks are drawn. The settings are one shared
 * object, loaded when a cutter is made and saved when it is destroyed.
 */
#include "print/backends/ScrCutter.h"

#include "base/errors/ErrorReport.h"
#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "base/options/ProfileSection.h"
#include "document/fields/FieldExpander.h"
#include "print/backends/CutterHeaderPage.h"

#include <QPainter>
#include <QRect>
#include <QTextCodec>

#include <cerrno>
#include <mutex>

namespace {

const QString kScrCutterSection = QStringLiteral("Print\\Cutter\\SCR");
const QLatin1String kLineEnd("\r\n");

std::mutex g_setupMutex;
CutterSetupRunner g_setupRunner;

// Control characters, commas and tabs would break the comma-separated line
// or start a new one.
bool BreaksLine(QChar c) {
    return c == QLatin1Char(',') || c.category() == QChar::Other_Control;
}

} // namespace

// ---- Settings -----------------------------------------------------------------------

ScrCutterSettings& TheScrCutterSettings() {
    static ScrCutterSettings settings;
    return settings;
}

void ScrCutterSettings::Load() {
    const ProfileSection p(kScrCutterSection);
    Path = p.Text(QStringLiteral("Path"), Path);
    BatchFrom = p.Int(QStringLiteral("Batch From"), BatchFrom);
    BatchTo = p.Int(QStringLiteral("Batch To"), BatchTo);
    BatchNext = p.Int(QStringLiteral("Batch Next"), BatchNext);
    OtherSide = p.Bool(QStringLiteral("Other Side"), OtherSide);
    const QStringList lines = p.Text(QStringLiteral("Lines")).split(QLatin1Char('\t'));
    // Every slot is assigned, so slots beyond the stored text become empty instead of keeping an
    // earlier value.
    for (int i = 0; i < kLineCount; ++i)
        Lines[i] = i < lines.size() ? lines[i] : QString();
    bool ok = false;
    // The width is stored as text, and text that is not a number gives 5.0.
    const double width = p.Text(QStringLiteral("Header Width"), QStringLiteral("5.0")).toDouble(&ok);
    HeaderWidth = ok ? width : 5.0;
    Codec = p.Text(QStringLiteral("Codec"), QStringLiteral("Windows-1252"));
}

void ScrCutterSettings::Save() const {
    ProfileSection p(kScrCutterSection);
    p.SetText(QStringLiteral("Path"), Path);
    p.SetInt(QStringLiteral("Batch From"), BatchFrom);
    p.SetInt(QStringLiteral("Batch To"), BatchTo);
    p.SetInt(QStringLiteral("Batch Next"), BatchNext);
    p.SetBool(QStringLiteral("Other Side"), OtherSide);
    QStringList lines;
    for (const QString& line : Lines)
        lines << line;
    p.SetText(QStringLiteral("Lines"), lines.join(QLatin1Char('\t')));
    p.Flush();
}

void SetScrCutterSetupRunner(CutterSetupRunner runner) {
    std::lock_guard<std::mutex> lock(g_setupMutex);
    g_setupRunner = std::move(runner);
}

// ---- The cutter ---------------------------------------------------------------------

CSCRCutter::CSCRCutter() {
    TheScrCutterSettings().Load();
}

CSCRCutter::~CSCRCutter() {
    // Keeps the advanced BatchNext, so the next cutter's Load continues the numbering.
    TheScrCutterSettings().Save();
    m_file.reset();
    m_headerPage.reset();
}

bool CSCRCutter::RunSetup(QWidget* parent) {
    CutterSetupRunner runner;
    {
        // The runner is copied under the lock and called after its release, so a runner that
        // installs another one does not deadlock.
        std::lock_guard<std::mutex> lock(g_setupMutex);
        runner = g_setupRunner;
    }
    if (runner)
        runner(parent);
    return true;
}

bool CSCRCutter::IsOtherSide() {
    return TheScrCutterSettings().OtherSide;
}

// The page takes the number in m_batch, so Begin has to run first. A paper width of zero or less
// selects the width from the settings.
PrintablePagePtr CSCRCutter::MakeBatchHeaderPage(double paperWidth) {
    const double width = paperWidth > 0 ? paperWidth : TheScrCutterSettings().HeaderWidth;
    m_headerPage = std::make_shared<CutterHeaderPage>(width, m_batch);
    return m_headerPage;
}

bool CSCRCutter::Begin(const QString& /*jobName*/, bool toMemory) {
    ScrCutterSettings& settings = TheScrCutterSettings();
    m_batch = settings.BatchNext;
    // Wraps round at the end of the range: with 1 to 99, batch 99 makes the next one 1. The number
    // is taken before the file is opened, so a failed opening uses it up too.
    settings.BatchNext = m_batch + 1 > settings.BatchTo ? settings.BatchFrom : m_batch + 1;
    std::unique_ptr<WholeFile> file;
    QString path;
    if (!toMemory) {
        path = AddTrailingSeparator(settings.Path) + QStringLiteral("%1.TXT").arg(m_batch);
        if (!CreateFolderPath(settings.Path))
            return false;
        file = std::make_unique<WholeFile>(path);
        if (!file->open(QIODevice::WriteOnly)) {
            ShowException(std::runtime_error(
                    QStringLiteral("Cannot open %1: %2").arg(path, file->errorString()).toStdString()));
            errno = 0;
            return false;
        }
    }
    // The run's state changes only from here on; a failure above leaves m_begun and the counters
    // as they were.
    m_file = std::move(file);
    m_outputPath = path;
    m_memoryText.clear();
    m_toMemory = toMemory;
    m_begun = true;
    m_orderCount = 0;
    // Marks that the batch header page is still to come; the first WriteItemLine raises it to 0.
    m_itemCounter = -1;
    m_orderLines = 0;
    return true;
}

bool CSCRCutter::End(bool ok) {
    // Without a running batch the caller's result passes through, so a second End does nothing.
    if (!m_begun)
        return ok;
    if (m_file) {
        // The file appears only whole, and only for a run that went well.
        if (ok && !m_file->Commit()) {
            ShowException(std::runtime_error(m_file->Failure().toStdString()));
            ok = false;
        }
        m_file.reset();
    }
    m_headerPage.reset();
    m_begun = false;
    m_orderCount = 0;
    m_itemCounter = -1;
    m_orderLines = 0;
    return ok;
}

QString CSCRCutter::MakeEnvelopeLine(const QString& expanded) {
    // Cut first, then replaced one for one, so the limit still holds: "Oak St, 5" becomes "Oak St_
    // 5".
    QString line = expanded.left(kEnvelopeLineLength);
    for (QChar& c : line)
        if (BreaksLine(c))
            c = QLatin1Char('_');
    return line;
}

bool CSCRCutter::BeginOrder(CInfoSource* order) {
    ++m_orderCount;
    m_orderLines = 0;
    const ScrCutterSettings& settings = TheScrCutterSettings();
    // Without an order the setting's text is used with its fields unexpanded.
    for (int i = 0; i < ScrCutterSettings::kLineCount; ++i)
        m_envelope[i] = MakeEnvelopeLine(order ? ExpandFields(*order, settings.Lines[i]) : settings.Lines[i]);
    return true;
}

bool CSCRCutter::WriteItemLine(const QString& /*name*/, double lengthInches, int copies) {
    const bool header = m_itemCounter == -1;
    ++m_itemCounter;
    if (header)
        return true; // the batch header page
    // Lengths arrive in single precision: 2.995 in is 300 hundredths.
    const float length = static_cast<float>(lengthInches);
    // The cast truncates, so the added half rounds to the nearest hundredth: 4.127 in gives 412.7,
    // then 413.2, then 413.
    const int hundredths = static_cast<int>(length * 100.0f + 0.5f);
    // Piece 3 in order 2, 300 hundredths long with one copy, starts "3,2,300,0,1,0,0,0,0,0,0,1".
    QString line = QStringLiteral("%1,%2,%3,0,1,0,0,0,0,0,0,%4")
                           .arg(m_itemCounter)
                           .arg(m_orderCount)
                           .arg(hundredths)
                           .arg(copies);
    // Only an order's first line carries the envelope texts; later ones get empty fields, which
    // keeps the number of columns constant. Appending them, not passing them to arg, leaves a
    // percent sign in them untouched.
    for (const QString& envelope : m_envelope)
        line += QLatin1Char(',') + (m_orderLines == 0 ? envelope : QString());
    WriteLine(line);
    ++m_orderLines;
    return true;
}

void CSCRCutter::WriteLine(const QString& line) {
    // Text kept in memory stays Unicode; the code page applies only to the file.
    if (m_toMemory || !m_file) {
        m_memoryText += line + kLineEnd;
        return;
    }
    QTextCodec* codec = QTextCodec::codecForName(TheScrCutterSettings().Codec.toLatin1());
    if (!codec)
        codec = QTextCodec::codecForName("Windows-1252");
    // Characters the code page lacks become "?".
    const QByteArray bytes = codec->fromUnicode(line + kLineEnd);
    // A short write throws, unlike failures in Begin and End, which are shown and returned as
    // false.
    if (m_file->write(bytes) != bytes.size())
        throw std::runtime_error(m_file->Failure().toStdString());
}

void CSCRCutter::DrawMarks(QPainter& painter, const QRect& rect, double targetWidth, double targetHeight,
                           int markCode) {
    // The header page carries the batch number, every piece its own.
    const int number = m_itemCounter == 0 ? m_batch : m_itemCounter;
    DrawCutterBarcode(painter, rect, targetWidth, targetHeight, markCode, number);
}

QString CSCRCutter::GetInfoString() {
    const ScrCutterSettings& settings = TheScrCutterSettings();
    // Reads the number without advancing it, so the next Begin takes the same one if the settings
    // stay unchanged.
    m_batch = settings.BatchNext;
    QString path = settings.Path;
    // Equals signs and bars separate the keys and fields of the result, so those in the path are
    // replaced.
    path.replace(QLatin1Char('='), QStringLiteral("&equals;"));
    path.replace(QLatin1Char('|'), QStringLiteral("&upright;"));
    // This form of arg substitutes in one pass, so a "%4" inside the path is not taken for a
    // placeholder.
    return QStringLiteral("other-side=%1|header-width=%2|path=%3|batch=%4")
            .arg(QString::number(settings.OtherSide ? 1 : 0), QString::number(settings.HeaderWidth, 'g', 6), path,
                 QString::number(m_batch));
}

QString CSCRCutter::GetOrderLines() {
    QString text = QString::number(m_orderCount);
    // MakeEnvelopeLine has already replaced tabs, so splitting the text at tabs gives back the
    // count and the lines exactly.
    for (const QString& line : m_envelope)
        text += QLatin1Char('\t') + line;
    return text;
}

// ---- The barcode --------------------------------------------------------------------

void DrawCutterBarcode(QPainter& painter, const QRect& rect, double targetWidth, double targetHeight, int markCode,
                       int number) {
    // Other mark codes draw nothing, and the size test also protects the divisions below.
    if (markCode < 6 || markCode > 9 || targetWidth <= 0 || targetHeight <= 0)
        return;
    const int left = rect.left();
    const int top = rect.top();
    // QRect::right() would be one pixel less; the sum gives the edge just past the rectangle,
    // where the outside bars begin.
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    // Pixels per unit are truncated before the mark size is applied: 3001 pixels over a width of
    // 10 count as 300. Each axis has its own scale, so unequal resolutions keep the module's
    // proportions.
    const int bw = static_cast<int>(static_cast<int>((right - left) / targetWidth) * CSCRCutter::kMarkSize);
    const int bh = static_cast<int>(static_cast<int>((bottom - top) / targetHeight) * CSCRCutter::kMarkSize);
    const int step = markCode <= 7 ? bh : bw;
    const int cx = (left + right) / 2;
    const int cy = (top + bottom) / 2;
    const unsigned bits = static_cast<unsigned>(number) & 0xFFFFu;

    // Modules 0 to 6 and 25 to 31 are fixed, mirrored end patterns around 16 number bits, highest
    // first. A zero bit is black: number 5 leaves only modules 21 and 23 white among the bits.
    auto black = [&](int module) {
        if (module == 0 || module == 2 || module == 4 || module == 6)
            return true;
        if (module >= 8 && module <= 23)
            return (bits & (0x8000u >> (module - 8))) == 0;
        return module == 25 || module == 27 || module == 29 || module == 31;
    };
    for (int m = 0; m < 32; ++m) {
        if (!black(m))
            continue;
        QRect module;
        // The 32 modules are centred on one side, just outside the rectangle. They run down the
        // left, up the right, leftwards along the top and rightwards along the bottom, so module 0
        // comes first in the same turning direction on each side.
        switch (markCode) {
        case 6:
            module = QRect(left - bw, cy - 16 * step + m * bh, bw, bh);
            break;
        case 7:
            module = QRect(right, cy + 16 * step - bh - m * bh, bw, bh);
            break;
        case 8:
            module = QRect(cx + 16 * step - bw - m * bw, top - bh, bw, bh);
            break;
        default:
            module = QRect(cx - 16 * step + m * bw, bottom, bw, bh);
            break;
        }
        painter.fillRect(module, Qt::black);
    }
}
