#include "PdfTestSupport.h"

#include "imaging/codecs/JpegCodec.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace pdftest {

namespace {

const QString kChecker = QStringLiteral(QUENVAR_SOURCE_DIR "/print/pdf/tests/check_pdf.py");

} // namespace

ToolResult RunTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    ToolResult result;
    if (!process.waitForFinished(60000)) {
        result.err = program + QStringLiteral(" did not finish: ") + process.errorString();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QString GoldenPath(const QString& name) {
    return QStringLiteral(QUENVAR_SOURCE_DIR "/print/pdf/tests/golden/") + name;
}

bool RegenerateGolden() {
    return qEnvironmentVariableIntValue("QUENVAR_REGENERATE_GOLDEN") == 1;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray WithZeroId(QByteArray pdf) {
    static const QRegularExpression id(QStringLiteral("/ID \\[ <[0-9a-f]{32}> <[0-9a-f]{32}> \\]"));
    const QRegularExpressionMatch match = id.match(QString::fromLatin1(pdf.constData(), pdf.size()));
    if (match.hasMatch()) {
        const QByteArray zero(32, '0');
        pdf.replace(match.capturedStart(), match.capturedLength(), "/ID [ <" + zero + "> <" + zero + "> ]");
    }
    return pdf;
}

void ExpectValidPdf(const QStringList& paths) {
    for (const QString& path : paths) {
        const ToolResult qpdf = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        EXPECT_EQ(qpdf.exitCode, 0) << qPrintable(path) << "\n" << qpdf.out.constData() << qPrintable(qpdf.err);
    }
    const ToolResult check =
            RunTool(QStringLiteral("python3"), QStringList{kChecker, QStringLiteral("structure")} + paths);
    EXPECT_EQ(check.exitCode, 0) << qPrintable(check.err);
}

QByteArray ObjectText(const QByteArray& pdf, int number) {
    const QByteArray head = QByteArray::number(number) + " 0 obj\r\n";
    int start = pdf.startsWith(head) ? 0 : pdf.indexOf("\n" + head);
    if (start < 0)
        return QByteArray();
    start = pdf.indexOf(head, start);
    const int end = pdf.indexOf("endobj", start);
    return pdf.mid(start, end + 6 - start);
}

QByteArray PageContent(const QString& path, int page) {
    const ToolResult result =
            RunTool(QStringLiteral("python3"), {kChecker, QStringLiteral("content"), path, QString::number(page)});
    EXPECT_EQ(result.exitCode, 0) << qPrintable(result.err);
    return result.out;
}

QByteArray WriteJpeg(const QString& path, const QImage& picture, int quality) {
    const QByteArray bytes = pmvImage::encodeJpeg(picture, 72, 72, quality);
    EXPECT_TRUE(WriteFile(path, bytes)) << qPrintable(path);
    return bytes;
}

QImage SmoothPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(40 + 160 * x / width, 60 + 120 * y / height, 200 - 100 * x / width));
    return picture;
}

} // namespace pdftest
