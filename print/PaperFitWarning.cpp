/*
 * Collects the pages that are too large for their paper and turns them into one question for the
 * operator. Measure asks the back-end about each page and either sets it waiting, if its key was
 * declined before, or records a line and its key. Confirm ends the measuring, puts the recorded
 * lines into the question and, on a refusal, adds the keys to the declined record if there is one.
 */
#include "print/PaperFitWarning.h"

#include "base/errors/OperatorQuestion.h"
#include "base/options/Options.h"
#include "print/backends/PrintTo.h"

#include <cmath>

namespace {

const QString kQuestion = QStringLiteral(
        "These pages are larger than their paper on the printer \"%1\": only the part the paper holds would be "
        "printed, the rest would be cut off.\n\n%2\n\nPrint them anyway?");
const QString kLine = QStringLiteral("%1 on paper %2: %3");
const QString kMore = QStringLiteral("and %1 more");
constexpr int kLinesShown = 10;
constexpr double kMillimetresPerInch = 25.4;

// A length in the operator's units: whole millimetres, or inches to the
// hundredth.
QString Length(double inches, bool metric) {
    if (metric)
        return QString::number(std::lround(inches * kMillimetresPerInch));
    // Format 'g' drops trailing zeros: 8.268 becomes 8.27 and 11.0 becomes 11.
    return QString::number(std::round(inches * 100) / 100, 'g', 6);
}

QString Size(const QSizeF& inches) {
    const bool metric = GetOptions().UseMetricUnits;
    return QStringLiteral("%1 x %2 %3")
            .arg(Length(inches.width(), metric), Length(inches.height(), metric),
                 metric ? QStringLiteral("mm") : QStringLiteral("in"));
}

} // namespace

bool SheetOutgrowsPaper(const QSizeF& sheet, const QSizeF& paper, int dotsPerInch) {
    // At 300 dots per inch the tolerance is about 0.0033, so a sheet 8.503 wide still fits paper
    // 8.5 wide. An unknown resolution allows a whole inch.
    const double tolerance = 1.0 / (dotsPerInch > 0 ? dotsPerInch : 1);
    return sheet.width() > paper.width() + tolerance || sheet.height() > paper.height() + tolerance;
}

void PaperFitWarning::Add(const QString& caption, const SheetOnPaper& misfit) {
    const QString line = kLine.arg(Size(misfit.sheet), Size(misfit.paper), caption);
    // Must come before the count, because operator[] inserts the missing line.
    if (!m_pages.contains(line))
        m_lines.append(line);
    ++m_pages[line];
}

QStringList CutShort(const QStringList& lines) {
    QStringList shown = lines.mid(0, kLinesShown);
    if (lines.size() > kLinesShown)
        shown.append(kMore.arg(lines.size() - kLinesShown));
    return shown;
}

QString PaperFitWarning::Question(const QString& printer) const {
    QStringList lines;
    for (const QString& line : m_lines) {
        const int pages = m_pages.value(line);
        lines.append(pages > 1 ? line + QStringLiteral(" (%1 pages)").arg(pages) : line);
    }
    return kQuestion.arg(printer, CutShort(lines).join(QLatin1Char('\n')));
}

void PaperFitWarning::Measure(CPrintTo& backEnd, PrintablePage* page, const QString& key) {
    if (m_asked || !page)
        return;
    const std::optional<SheetOnPaper> misfit = backEnd.FindPaperMisfit(page);
    if (!misfit)
        return;
    // Checked only after a misfit is found, so a declined page that now fits its paper is printed.
    if (WasDeclined(key)) {
        m_waiting.insert(key);
        return;
    }
    Add(backEnd.GetPageDescription(page), *misfit);
    m_asking.append(key);
}

bool PaperFitWarning::Confirm() {
    if (m_asked)
        return true;
    m_asked = true;
    // Waiting pages add no line, so a run with only those passes without a question.
    if (IsEmpty() || AskOperator({nullptr, Question(m_printer), false}))
        return true;
    if (m_declined)
        for (const QString& key : m_asking)
            m_declined->insert(DeclinedKey(key));
    return false;
}
