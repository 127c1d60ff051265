#pragma once
// "Printing": the modeless dialog of a print run. It names the output, the
// file being written, the caption and a preview of the page being printed
// and the progress, and offers Abort, which sets the run's abort flag once.
// The driver makes it hidden and shows it when the first job starts; it
// never closes itself.
#include "print/PrintProgress.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class CPrintingDlg : public QDialog, public PrintProgress {
    Q_OBJECT

public:
    // Paints the last preview it was given.
    class CImageCtl : public QWidget {
    public:
        using QWidget::QWidget;
        void SetImage(const QImage& image);
        const QImage& Image() const { return m_image; }

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        QImage m_image;
    };

    explicit CPrintingDlg(QWidget* parent = nullptr, int mode = 0);
    ~CPrintingDlg() override;

    // ---- PrintProgress ------------------------------------------------------
    void Show() override;
    void SetPageText(const QString& text) override;
    void SetFileText(const QString& path) override;
    // The page fitted into the preview at a size relative to it (1 x 1: the
    // whole page); a drawing that fails keeps the previous preview.
    void ShowPreview(PrintablePage& page, double relativeWidth, double relativeHeight) override;
    void Repaint() override;
    void SetProgress(int percent) override;

    // The controls, for the program's own tests.
    QPushButton* AbortButton() const { return m_abort; }
    QLabel* PrinterText() const { return m_printer; }
    QLabel* FileText() const { return m_file; }
    QLabel* PageText() const { return m_page; }
    QProgressBar* Progress() const { return m_progress; }
    CImageCtl* Preview() const { return m_preview; }

protected:
    // Closing the window is not the way to stop a run: Abort is.
    void reject() override {}

private:
    void OnAbort();

    QPushButton* m_abort;
    QLabel* m_printer;
    QLabel* m_file;
    QProgressBar* m_progress;
    QLabel* m_page;
    CImageCtl* m_preview;
};
