// Damaged template files are refused with the file's name and what is wrong
// with it; the codes and source lines of the layer that noticed go to the
// log, never into the operator's box.
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/errors/OperatorExplainedError.h"
#include "templates/DesignKinds.h"
#include "templates/DesignLoader.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Rewrites the streams of a saved template.
void changeTemplate(const QString& path, const std::function<void(cfile::CompoundStorage&)>& change) {
    // The change works on the opened file's root storage, and only save() puts it on disk. The
    // file object is gone when the function returns, before the test opens the path again.
    auto file = cfile::CompoundFile::open(path, cfile::OpenMode::ReadWrite);
    change(file->root());
    file->save();
}

// Replaces the whole content. A failed open ends only this function, since ASSERT_TRUE returns
// from where it stands; the bytes are flushed when the QFile is destroyed.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Saves one good template, copies it for each case, damages the copy in one way and opens it
// twice, once with each value of throwIfNotTemplate. The refusal must read the same both times.
TEST(TemplateFileErrors, DamagedFilesAreRefusedWithTheirNameAndWhatIsWrong) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.oht"));
    {
        // The inner block releases the design before its file is copied.
        auto design = NewDesignTemplate(DesignKindOrderHeader);
        design->AddCustomerVersion();
        design->SaveFileTo(good);
    }
    const QString header = QStringLiteral("@Header");
    const struct {
        const char* name;
        std::function<void(const QString&)> damage;
        const char* says; // after the file's name
    } cases[] = {
            {"text.oht", [](const QString& p) { writeFile(p, "plain text, no template"); },
             " is not a template file: it is not a compound file"},
            {"no-header.oht", [&](const QString& p) { changeTemplate(p, [&](auto& root) { root.remove(header); }); },
             " is not a template file: it has no @Header stream"},
            {"bad-magic.oht",
             [&](const QString& p) {
                 // Forty bytes of "x" supply data to read but not a valid header, so the header
                 // itself is refused.
                 changeTemplate(p, [&](auto& root) { root.writeStream(header, QByteArray(40, 'x')); });
             },
             " is not a template file: its header is damaged"},
            {"cut-header.oht",
             [&](const QString& p) {
                 // The first 12 bytes are genuine, so reading starts normally and then runs out of
                 // data. That gives the message about a record instead of the one about the
                 // header.
                 changeTemplate(p, [&](auto& root) { root.writeStream(header, root.readStream(header).left(12)); });
             },
             " is damaged: a record in it ends before its data"},
            {"no-attributes.oht",
             [](const QString& p) {
                 changeTemplate(p, [](auto& root) { root.remove(QStringLiteral("@Attributes")); });
             },
             " has no @Attributes stream"},
            {"new-attributes.oht",
             [](const QString& p) {
                 changeTemplate(p, [](auto& root) { root.writeStream(QStringLiteral("@Attributes"), "\x00\x09"); });
             },
             " has a damaged @Attributes stream"},
            {"no-images.oht",
             [](const QString& p) { changeTemplate(p, [](auto& root) { root.remove(QStringLiteral("@Images")); }); },
             " is damaged: it has no @Images storage"},
            {"missing.oht", [](const QString& p) { QFile::remove(p); }, " could not be found"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(QFile::copy(good, path));
        c.damage(path);
        // Messages show the path with the platform's separators, so the expected text needs the
        // same conversion.
        const QString expected = QDir::toNativeSeparators(path) + QLatin1String(c.says);
        for (bool throwIfNotTemplate : {true, false}) {
            // A normal return passes only when no design came back and no exception was asked for.
            // An exception is accepted with either flag, provided its text matches.
            try {
                auto design = OpenDesignTemplateFile(DesignSource::FromFile(path), false, throwIfNotTemplate);
                // Data that is plainly no template is no error when none is asked for.
                EXPECT_TRUE(!design && !throwIfNotTemplate) << c.name;
            } catch (const CMyException& e) {
                EXPECT_EQ(OperatorTextOf(e).toStdString(), expected.toStdString()) << throwIfNotTemplate;
                // The capture must exist before ShowException, so that the report is collected
                // here and can be counted.
                ScopedReportCapture reports;
                ShowException(e);
                ASSERT_EQ(reports.Count(), 1);
                // Comparing the whole text also rules out codes or source lines appended to it.
                EXPECT_EQ(reports.Reports()[0].text, expected);
            }
        }
    }
}

// The version images are read when first drawn; a damaged one names the file too.
TEST(TemplateFileErrors, ADamagedVersionImageNamesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.oht"));
    NewDesignTemplate(DesignKindOrderHeader)->SaveFileTo(path);
    // Cuts each stream in @Images whose name starts with "I" to 30 bytes and leaves the header and
    // attributes whole, so the file still opens and the damage shows only in GetImage.
    changeTemplate(path, [](cfile::CompoundStorage& root) {
        cfile::CompoundStorage* images = root.openStorage(QStringLiteral("@Images"));
        ASSERT_NE(images, nullptr);
        for (const QString& item : images->streamNames())
            if (item.startsWith(QLatin1Char('I')))
                images->writeStream(item, images->readStream(item).left(30));
    });
    auto design = OpenDesignTemplateFile(DesignSource::FromFile(path), false, true);
    ASSERT_TRUE(design);
    try {
        design->GetImage(false);
        FAIL() << "read a damaged image";
    } catch (const CMyException& e) {
        // Only the start is compared, because the rest depends on which record the cut falls in.
        EXPECT_TRUE(OperatorTextOf(e).startsWith(QDir::toNativeSeparators(path) + QStringLiteral(" is damaged: ")))
                << OperatorTextOf(e).toStdString();
        // A source position would show up as ".cpp(" followed by a line number.
        EXPECT_FALSE(OperatorTextOf(e).contains(QStringLiteral(".cpp(")));
    }
}
