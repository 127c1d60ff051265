// Forms, transparency groups and the soft-mask graphics state.
#include "PdfTestSupport.h"

#include "print/pdf/Document.h"
#include "print/pdf/Form.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdf;
using namespace pdftest;

namespace {

TEST(PdfForm, SoftMaskStateIsMadeOncePerMask) {
    QTemporaryDir dir;
    const QString mask = dir.filePath(QStringLiteral("mask.jpg"));
    QImage grey(4, 4, QImage::Format_Grayscale8);
    grey.fill(30);
    WriteJpeg(mask, grey);
    const QString path = dir.filePath(QStringLiteral("mask.pdf"));
    {
        Document doc(path, 1.5);
        const ImageRef image = doc.AddJpeg(mask, false, ImageOptions()); // 1, 2
        const ObjectRef state = doc.GetSoftMaskState(image.object);      // form 3, state 4
        EXPECT_EQ(state, ObjectRef{4});
        EXPECT_EQ(doc.GetSoftMaskState(image.object), state);
        doc.Close();
    }
    ExpectValidPdf(path);
    const QByteArray pdf = ReadFile(path);
    EXPECT_EQ(pdf.count("/Subtype /Form"), 1);
    EXPECT_EQ(pdf.count("/Type /ExtGState"), 1);
    EXPECT_TRUE(ObjectText(pdf, 3).startsWith(
            "3 0 obj\r\n<<\r\n\t/Type /XObject\r\n\t/Subtype /Form\r\n\t/FormType 1\r\n\t/BBox [ 0.0 0.0 1.0 1.0 ]\r\n"
            "\t/Group <<\r\n\t\t/Type /Group\r\n\t\t/S /Transparency\r\n\t\t/CS /DeviceRGB\r\n\t>>\r\n"
            "\t/Resources <<\r\n\t\t/ProcSet [ /PDF /Text /ImageB /ImageC /ImageI ]\r\n\t\t/XObject <<\r\n"
            "\t\t\t/Img1 1 0 R\r\n\t\t>>\r\n\t>>\r\n\t/Length "))
            << ObjectText(pdf, 3).constData();
    const ToolResult content = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-object=3"),
                                                                QStringLiteral("--filtered-stream-data"), path});
    EXPECT_EQ(content.out, QByteArray("/Img1 Do\r\n"));
    EXPECT_EQ(ObjectText(pdf, 4), QByteArray("4 0 obj\r\n<<\r\n\t/Type /ExtGState\r\n\t/SMask <<\r\n\t\t/Type /Mask\r\n"
                                             "\t\t/S /Luminosity\r\n\t\t/G 3 0 R\r\n\t\t/BC [ 0.0 0.0 0.0 ]\r\n\t>>\r\n"
                                             ">>\r\nendobj"));
}

TEST(PdfForm, MatrixIsWrittenOnlyWhenNotIdentity) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("forms.pdf"));
    QByteArray pdf;
    {
        Document doc(path, 1.5);
        const TransparencyGroup moved(0, 0, Form::BoundingBox{0, 10, 0, 20}, Form::Matrix{2, 0, 0, 2, 5, 6});
        const TransparencyGroup plain(0, 0, Form::BoundingBox{0, 10, 0, 20}, Form::Matrix());
        EXPECT_EQ(doc.WriteForm(moved), ObjectRef{1});
        EXPECT_EQ(doc.WriteForm(plain), ObjectRef{2});
        doc.Close();
    }
    ExpectValidPdf(path);
    pdf = ReadFile(path);
    EXPECT_TRUE(ObjectText(pdf, 1).contains("/BBox [ 0.0 0.0 10.0 20.0 ]\r\n\t/Matrix [ 2.0 0.0 0.0 2.0 5.0 6.0 ]\r\n"
                                            "\t/Group <<"));
    EXPECT_TRUE(ObjectText(pdf, 2).contains("/BBox [ 0.0 0.0 10.0 20.0 ]\r\n\t/Group <<"));
    EXPECT_TRUE(ObjectText(pdf, 2).contains("\t/Length 0\r\n\t/Filter /FlateDecode\r\n>>\r\nstream\r\nendstream"));
}

} // namespace
