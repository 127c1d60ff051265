#pragma once
// A print profile for tests of the file back-ends: a private system scope
// too, the page cache empty, no cutter, small resolutions and files named by
// their page's title; and the setting that sends bitmap files to a folder.
#include "document/TheDocument.h"
#include "document/tests/TestBackend.h"
#include "print/PrintPageCache.h"
#include "print/backends/ScrCutter.h"
#include "print/tests/PrintFixtures.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

class FileOutputFixture : public PrintProfileFixture {
protected:
    void SetUp() override {
        PrintProfileFixture::SetUp();
        ASSERT_TRUE(m_system.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_system.path());
        PrintPageCache::Release();
        CPrint& settings = CPrint::Instance();
        settings.FilenameUse = kNameByTitle;
        settings.BitmapDPI = 50;
        settings.PDF_DPI = 50;
        TheScrCutterSettings() = ScrCutterSettings();
    }
    void TearDown() override {
        CPrint::Instance().Save(); // drops the cutter
        TheScrCutterSettings() = ScrCutterSettings();
        PrintPageCache::Release();
        PrintProfileFixture::TearDown();
    }

    static void UseBitmapFiles(const QString& folder, int format, const char* extension, bool copies) {
        CPrint& settings = CPrint::Instance();
        settings.OutputType = kOutputBitmapFiles;
        settings.FilenamePathBitmap = folder;
        settings.BitmapFormat = format;
        settings.FilenameExt = QString::fromLatin1(extension);
        settings.ToFileCopies = copies;
    }

    CTheDocument document{std::make_shared<TestBackend>()};

private:
    QTemporaryDir m_system;
};
