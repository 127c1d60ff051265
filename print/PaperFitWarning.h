#pragma once
// The warning before a run whose pages would not fit their paper. A printer
// draws a page on the paper its paper context chooses, placed by the print
// settings' alignment: a page larger than that paper (the queue's own size
// kept, or no defined size large enough) prints only the part the paper
// holds. The print driver hands every page of its counting pass to the
// back-end, which names the paper a page that does not fit would get; before
// the output starts, the operator is asked once, with those pages and their
// paper named, whether to print them so. Outputs whose paper follows the
// page (files) never warn. Background printing, which may run with nobody at
// the workstation, asks about a page once while the program runs: a page
// declined waits in its later runs, and the others print.
#include <QHash>
#include <QSet>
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

// A list of pages as the operator reads it in a message: the first ten,
// then "and N more" for the rest.
QStringList CutShort(const QStringList& lines);

// The pages an operator declined to print on a paper too small for them, by
// printer and page key.
using DeclinedMisfits = QSet<QString>;

class PaperFitWarning {
public:
    // Without a record of declined pages every page that does not fit is
    // asked about; with one, a page found there waits without a question
    // and the pages this run's answer declines join it.
    explicit PaperFitWarning(QString printer = QString(), DeclinedMisfits* declined = nullptr)
        : m_printer(std::move(printer)), m_declined(declined) {}

    // A page of the counting pass, measured by the back-end until the
    // question was asked; the key names the page within the run (its
    // component, its order's header, its item's strip).
    void Measure(CPrintTo& backEnd, PrintablePage* page, const QString& key);
    bool IsMeasuring() const { return !m_asked; }
    // Whether the page of the key does not fit and was declined before: it
    // is left out of the run.
    bool Waits(const QString& key) const { return m_waiting.contains(key); }
    // Whether any page was declined before, and whether the page of the key
    // was: only such a page can wait, once measured.
    bool HasDeclined() const { return m_declined && !m_declined->isEmpty(); }
    bool WasDeclined(const QString& key) const { return m_declined && m_declined->contains(DeclinedKey(key)); }
    // Asks once: true when every page fits, or waits, or the operator chose
    // to print them anyway. Measuring ends here; a later call answers true.
    bool Confirm();

    // Records a page that does not fit, by its caption.
    void Add(const QString& caption, const SheetOnPaper& misfit);
    bool IsEmpty() const { return m_lines.isEmpty(); }
    // The question: the printer, each page with its size and paper (equal
    // lines once, with their count; the first ones only of a long list).
    QString Question(const QString& printer) const;

private:
    QString DeclinedKey(const QString& key) const { return m_printer + QLatin1Char('\n') + key; }

    QString m_printer;
    DeclinedMisfits* m_declined;
    QStringList m_lines;         // each line once, in the order first seen
    QHash<QString, int> m_pages; // the pages of each line
    QStringList m_asking;        // the keys of the pages asked about
    QSet<QString> m_waiting;     // the keys of the pages declined before
    bool m_asked = false;
};
