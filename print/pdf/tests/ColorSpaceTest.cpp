// ICC-based colour spaces: the number of components and the alternate space
// come from the profile's header; the profile is embedded unchanged.
#include "PdfTestSupport.h"

#include "print/pdf/Document.h"
#include "print/pdf/Error.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdf;
using namespace pdftest;

namespace {

const QString kProfiles = QStringLiteral("/usr/share/color/icc/");

// A bare profile header that names CMYK (no CMYK profile ships with the
// free profiles); the writer reads nothing past the header.
QByteArray CmykHeader() {
    QByteArray header(128, '\0');
    header.replace(16, 4, "CMYK");
    return header;
}

TEST(PdfColorSpace, ComponentsComeFromTheProfile) {
    const struct {
        const char* what;
        QByteArray profile;
        int components;
        const char* alternate;
    } cases[] = {
            {"grey", ReadFile(kProfiles + QStringLiteral("Gray.icc")), 1, "DeviceGray"},
            {"RGB", ReadFile(kProfiles + QStringLiteral("sRGB.icc")), 3, "DeviceRGB"},
            {"CMYK", CmykHeader(), 4, "DeviceCMYK"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spaces.pdf"));
    std::vector<ObjectRef> spaces;
    {
        Document doc(path, 1.5);
        for (const auto& c : cases) {
            ASSERT_GE(c.profile.size(), 128) << c.what;
            spaces.push_back(doc.AddICCColorSpace(c.profile.constData(), c.profile.size()));
        }
        doc.Close();
    }
    ExpectValidPdf(path);
    const QByteArray pdf = ReadFile(path);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const int space = static_cast<int>(spaces[i].number);
        const int stream = space + 1;
        EXPECT_EQ(ObjectText(pdf, space), QByteArray::number(space) + " 0 obj\r\n[ /ICCBased " +
                                                  QByteArray::number(stream) + " 0 R ]\r\nendobj")
                << c.what;
        EXPECT_TRUE(ObjectText(pdf, stream)
                            .contains("<<\r\n\t/N " + QByteArray::number(c.components) + "\r\n\t/Alternate /" +
                                      c.alternate + "\r\n\t/Length " + QByteArray::number(c.profile.size()) +
                                      "\r\n>>\r\nstream\r\n"))
                << c.what << "\n"
                << ObjectText(pdf, stream).left(80).constData();
        const ToolResult raw = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-object=%1").arg(stream),
                                                                QStringLiteral("--raw-stream-data"), path});
        EXPECT_EQ(raw.out, c.profile) << c.what;
    }
}

TEST(PdfColorSpace, ProfileOfAnotherColourSpaceIsRefusedAndWritesNothing) {
    const QByteArray lab = ReadFile(kProfiles + QStringLiteral("ITULab.icc"));
    ASSERT_FALSE(lab.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("refused.pdf"));
    {
        Document doc(path, 1.5);
        EXPECT_THROW(doc.AddICCColorSpace(lab.constData(), lab.size()), Error);
        EXPECT_THROW(doc.AddICCColorSpace("GRAY", 4), Error);
        EXPECT_EQ(doc.NewObjectNumber(), ObjectRef{1});
        doc.WriteObjectAt(ObjectRef{1}, 0);
        doc.Close();
    }
    ExpectValidPdf(path);
}

} // namespace
