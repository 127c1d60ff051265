#pragma once
// The warning before a run whose pages would not fit their paper. A printer
// draws a page on the paper its paper context chooses, placed by the print
// settings' alignment: a page larger than that paper (the queue's own size
// kept, or no defined size large enough) prints only the part the paper
// holds. The print driver hands every page of its counting pass to the
// back-end, which names the paper a page that does not fit would get; before
// the output starts, the operator is asked once, with those pages and their
// paper named, whether to print them so. Outputs whose paper follows the
// page (files) never warn.
#include <QHash>
#include <QSizeF>
#include <QString>
#include <QStringList>

class CPrintTo;
class PrintablePage;

// A sheet and the paper it would be printed on, in inches.
struct SheetOnPaper {
    QSizeF sheet;
    QSizeF paper;
};

// Whether a sheet is larger than its paper on either side, by more than a
// device pixel of the given resolution (the paper's own rounding).
bool SheetOutgrowsPaper(const QSizeF& sheet, const QSizeF& paper, int dotsPerInch);

class PaperFitWarning {
public:
    // A page of the counting pass, measured by the back-end until the
    // question was asked.
    void Measure(CPrintTo& backEnd, PrintablePage* page);
    bool IsMeasuring() const { return !m_asked; }
    // Asks once: true when every page fits or the operator chose to print
    // them anyway. Measuring ends here; a later call answers true.
    bool Confirm(const QString& printer);

    // Records a page that does not fit, by its caption.
    void Add(const QString& caption, const SheetOnPaper& misfit);
    bool IsEmpty() const { return m_lines.isEmpty(); }
    // The question: the printer, each page with its size and paper (equal
    // lines once, with their count; the first ones only of a long list).
    QString Question(const QString& printer) const;

private:
    QStringList m_lines;         // each line once, in the order first seen
    QHash<QString, int> m_pages; // the pages of each line
    bool m_asked = false;
};
