// Whole documents: the golden letter page, the pages tree with copies, a
// document without pages, identifiers, and the ways a document ends.
#include "PdfTestSupport.h"

#include "print/pdf/Content.h"
#include "print/pdf/Document.h"
#include "print/pdf/Error.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdf;
using namespace pdftest;

namespace {

const QByteArray kHeader("%PDF-1.5\r\n%\x7F\x80\x81\x82\r\n\r\n", 17);

void WriteLetterPage(Document& doc) {
    const ImageRef image = doc.AddJpeg(GoldenPath(QStringLiteral("pixel.jpg")), false, ImageOptions());
    ASSERT_FALSE(image.object.IsNull());
    Page page(612, 792);
    page.DrawXObject(image.object, 0, 0, 612, 792, 0);
    doc.AddPage(page, 1);
}

// The object numbers of the page objects, in file order.
QList<int> PageObjects(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("(\\d+) 0 obj\r\n<<\r\n\t/Type /Page\r\n"));
    QList<int> numbers;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf.constData(), pdf.size())); it.hasNext();)
        numbers << it.next().captured(1).toInt();
    return numbers;
}

TEST(PdfDocument, LetterPageMatchesGoldenBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.pdf"));
    {
        Document doc(path, 1.5);
        WriteLetterPage(doc);
        doc.Close();
    }
    const QByteArray bytes = ReadFile(path);
    const QString golden = GoldenPath(QStringLiteral("letter.pdf"));
    if (RegenerateGolden()) {
        ASSERT_TRUE(WriteFile(golden, WithZeroId(bytes)));
    }
    EXPECT_TRUE(bytes.startsWith(kHeader));
    EXPECT_EQ(WithZeroId(bytes), ReadFile(golden)) << "the writer's bytes changed";
    ExpectValidPdf(path);
    EXPECT_EQ(PageContent(path, 1), QByteArray("q\r\n612 0 0 792 0 0 cm\r\n/Img1 Do\r\nQ\r\n"));
}

TEST(PdfDocument, CopiesShareOneContentStreamAndResources) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copies.pdf"));
    {
        Document doc(path, 1.5);
        const ImageRef image = doc.AddJpeg(GoldenPath(QStringLiteral("pixel.jpg")), false, ImageOptions()); // 1, 2
        Page small(144, 216);
        small.DrawXObject(image.object, 0, 0, 144, 216, 0);
        doc.AddPage(small, 3); // tree 3, content 4, pages 5 to 7
        Page unused(612, 792);
        unused.DrawXObject(image.object, 0, 0, 612, 792, 0);
        doc.AddPage(unused, 0); // content 8 only
        doc.Close();            // catalog 9
    }
    ExpectValidPdf(path);
    const QByteArray pdf = ReadFile(path);
    EXPECT_EQ(PageObjects(pdf), (QList<int>{5, 6, 7}));
    const QByteArray first = ObjectText(pdf, 5).mid(1);
    EXPECT_TRUE(first.contains("/Parent 3 0 R") && first.contains("/Contents 4 0 R")) << first.constData();
    EXPECT_EQ(ObjectText(pdf, 6).mid(1), first);
    EXPECT_EQ(ObjectText(pdf, 7).mid(1), first);
    EXPECT_TRUE(ObjectText(pdf, 3).contains("/Kids [ 5 0 R 6 0 R 7 0 R ]\r\n\t/Count 3")) << ObjectText(pdf, 3).data();
    EXPECT_TRUE(ObjectText(pdf, 8).contains("/Filter /FlateDecode")) << "the page without copies keeps its content";
    const ToolResult info = RunTool(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(QString::fromLatin1(info.out).contains(QRegularExpression(QStringLiteral("Pages: +3\n"))))
            << info.out.constData();
}

TEST(PdfDocument, WithoutPagesIsValidAndEveryFileHasItsOwnIdentifier) {
    QTemporaryDir dir;
    const QStringList paths{dir.filePath(QStringLiteral("a.pdf")), dir.filePath(QStringLiteral("b.pdf"))};
    for (const QString& path : paths) {
        Document doc(path, 1.5);
        doc.Close();
    }
    ExpectValidPdf(paths);
    const QByteArray pdf = ReadFile(paths[0]);
    EXPECT_EQ(ObjectText(pdf, 1), QByteArray("1 0 obj\r\n<<\r\n\t/Type /Pages\r\n\t/Kids [ ]\r\n\t/Count 0\r\n>>\r\n"
                                             "endobj"));
    EXPECT_TRUE(pdf.contains("\r\nxref\r\n0 3\r\n0000000000 65535 f\r\n")) << pdf.constData();
}

TEST(PdfDocument, EndingsOfADocument) {
    QTemporaryDir dir;
    const QString destroyed = dir.filePath(QStringLiteral("destroyed.pdf"));
    const QString aborted = dir.filePath(QStringLiteral("aborted.pdf"));
    const QString closed = dir.filePath(QStringLiteral("closed.pdf"));
    {
        Document doc(destroyed, 1.5);
        WriteLetterPage(doc);
    }
    ExpectValidPdf(destroyed);
    {
        Document doc(aborted, 1.5);
        WriteLetterPage(doc);
        doc.Abort();
        EXPECT_FALSE(QFile::exists(aborted));
        EXPECT_THROW(doc.NewObjectNumber(), Error);
    }
    EXPECT_FALSE(QFile::exists(aborted));
    {
        // A finished file is the caller's: aborting afterwards leaves it.
        Document doc(closed, 1.5);
        doc.Close();
        doc.Abort();
    }
    ExpectValidPdf(closed);
}

} // namespace
