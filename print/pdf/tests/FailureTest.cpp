// A document that fails never ends as a file that looks complete: every
// failure raises, deletes the file and leaves the document refusing work.
#include "PdfTestSupport.h"

#include "print/pdf/Content.h"
#include "print/pdf/Document.h"
#include "print/pdf/Error.h"
#include "print/pdf/StreamObject.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <functional>

using namespace pdf;
using namespace pdftest;

namespace {

// Makes every write past the given size of any file fail (EFBIG), as a full
// disk would, for as long as it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

class TextStream : public BufferStreamObject {
public:
    TextStream(const QByteArray& text, int level) : BufferStreamObject(true, level) { Append(text); }
};

void AddLetterPage(Document& doc) {
    const ImageRef image = doc.AddJpeg(GoldenPath(QStringLiteral("pixel.jpg")), false, ImageOptions());
    Page page(612, 792);
    page.DrawXObject(image.object, 0, 0, 612, 792, 0);
    doc.AddPage(page, 1);
}

TEST(PdfFailure, EveryFailureRaisesAndLeavesNoFile) {
    constexpr int kNoSuchLevel = 42;
    const struct {
        const char* what;
        const char* message;
        std::function<void(Document&)> work;
    } cases[] = {
            {"a write fails", "Writing the PDF file",
             [](Document& doc) {
                 AddLetterPage(doc);
                 const FileSizeLimit full(1000);
                 doc.Close();
             }},
            {"compression fails", "Compressing a PDF stream failed",
             [](Document& doc) {
                 doc.WriteStreamObject(doc.NewObjectNumber(), Dictionary(), TextStream("q\r\n", kNoSuchLevel));
             }},
            {"a copied file cannot be read", "Cannot open /nonexistent/picture.jpg",
             [](Document& doc) {
                 doc.WriteStreamObject(doc.NewObjectNumber(), Dictionary(),
                                       FileStreamObject(QStringLiteral("/nonexistent/picture.jpg")));
             }},
            {"a reserved number is never written", "was reserved but never written",
             [](Document& doc) {
                 AddLetterPage(doc);
                 doc.NewObjectNumber();
                 doc.Close();
             }},
            {"a number is written twice", "is not reserved or written twice",
             [](Document& doc) {
                 const ObjectRef ref = doc.WriteObject(1);
                 doc.WriteObjectAt(ref, 2);
             }},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("failed.pdf"));
        {
            Document doc(path, 1.5);
            try {
                c.work(doc);
                ADD_FAILURE() << c.what << ": no failure raised";
            } catch (const Error& error) {
                EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String(c.message))) << error.what();
            }
            EXPECT_FALSE(QFile::exists(path)) << c.what;
            EXPECT_THROW(doc.WriteObject(true), Error) << c.what << ": the failed document still writes";
            EXPECT_THROW(doc.Close(), Error) << c.what << ": the failed document still closes";
        }
        EXPECT_FALSE(QFile::exists(path)) << c.what << ": the destructor finished a failed document";
    }
}

TEST(PdfFailure, FileThatCannotBeMadeRaises) {
    EXPECT_THROW(Document(QStringLiteral("/nonexistent/folder/out.pdf"), 1.5), Error);
}

} // namespace
