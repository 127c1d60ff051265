#pragma once
// Helpers of the PDF writer's tests: files, pictures, and the independent
// checkers (qpdf, poppler's tools, check_pdf.py) run on the files written.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace pdftest {

struct ToolResult {
    int exitCode = -1;
    QByteArray out; // standard output, byte for byte
    QString err;
};

ToolResult RunTool(const QString& program, const QStringList& args);

QString GoldenPath(const QString& name);
// Set QUENVAR_REGENERATE_GOLDEN=1 to rewrite the golden files deliberately.
bool RegenerateGolden();

QByteArray ReadFile(const QString& path);
bool WriteFile(const QString& path, const QByteArray& bytes);

// The file's identifier digits replaced by zeros, so whole files compare.
QByteArray WithZeroId(QByteArray pdf);

// qpdf --check and check_pdf.py's structure check pass on the files.
void ExpectValidPdf(const QStringList& paths);
inline void ExpectValidPdf(const QString& path) {
    ExpectValidPdf(QStringList{path});
}

// The text of object N, from "N 0 obj" to its "endobj" (empty when absent).
QByteArray ObjectText(const QByteArray& pdf, int number);

// The decoded content stream of a page (1-based), as check_pdf.py reads it.
QByteArray PageContent(const QString& path, int page);

// A JPEG file of the picture made by the imaging module; returns its bytes.
QByteArray WriteJpeg(const QString& path, const QImage& picture, int quality = 95);

// A picture with smooth colours, so JPEG keeps it close.
QImage SmoothPicture(int width, int height);

} // namespace pdftest
