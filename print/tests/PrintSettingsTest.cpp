// The print settings, the printer settings and the escape of the maker's
// driver, in a private profile.
#include "print/backends/PrinterEscape.h"
#include "print/tests/PrintFixtures.h"

#include <QProcess>

namespace {

// Checks that print and printer settings survive the way from memory to the ini profile and back,
// and what loads in place of values that are absent, out of range or outdated. Most tests write
// keys or save one object and load into a fresh one, so a value can arrive only through the file.
// A second fixture adds a printer lookup with two known queues, since lookup, settings dialog and
// driver escape are process-wide hooks. KeysOf reads the profile with Python, so key names are
// judged by a reader independent of Qt.
class PrintSettings : public PrintProfileFixture {};

// The keys python3's configparser finds in a section of the profile file.
QStringList KeysOf(const QString& file, const QString& section) {
    QProcess python;
    // Without interpolation=None a percent sign in a value could make the reading fail, and
    // without optionxform=str configparser would lowercase the keys. A section that is not there
    // prints an empty line, which SkipEmptyParts turns into an empty list.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys\n"
                                 "c=configparser.ConfigParser(interpolation=None)\n"
                                 "c.optionxform=str\n"
                                 "c.read(sys.argv[1])\n"
                                 "print('\\n'.join(c[sys.argv[2]].keys()) if sys.argv[2] in c else '')"),
                  file, section});
    // EXPECT and not ASSERT, because gtest's ASSERT returns without a value and so works only in
    // functions that return void.
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST_F(PrintSettings, AnEmptyProfileGivesTheDefaults) {
    CPrint print;
    // Nothing has been written to this test's private profile, so the values below are the
    // fallbacks of Load.
    print.Load();
    EXPECT_EQ(print.OutputType, 0);
    EXPECT_EQ(print.Align, 1);
    EXPECT_TRUE(print.CutMarksOn);
    EXPECT_EQ(print.BitmapDPI, 300);
    EXPECT_EQ(print.BitmapFormat, 10);
    EXPECT_EQ(print.FilenameUse, 2);
    EXPECT_EQ(print.FilenameExt, QStringLiteral("jpg"));
    EXPECT_EQ(print.FilenameNextNo, 1);
    EXPECT_EQ(print.BackprintText, QStringLiteral("@page"));
    EXPECT_TRUE(print.UnprintedOnly);
    EXPECT_EQ(print.PrintDPI, -1);
    EXPECT_EQ(print.BatchPrint, 0);
    EXPECT_EQ(print.BatchCount, 20);
    EXPECT_EQ(print.SetPrintPreak, 2);
    EXPECT_EQ(print.PDF_DPI, 300);
    EXPECT_TRUE(print.PDF_References);
    EXPECT_FALSE(print.Sharpen.On);
    EXPECT_EQ(print.Sharpen.Kernel, 3);
    EXPECT_EQ(print.Sharpen.Strength, 50) << "the load replaces the constructor's 100";
    EXPECT_FALSE(print.GetDumpPlugin().filled);
    EXPECT_TRUE(print.GetPrinter().GetName().isEmpty());
    // No driver settings means an empty optional, not a block filled with defaults.
    EXPECT_FALSE(print.GetPrinter().GetDevMode());
}

TEST_F(PrintSettings, StoredValuesOutOfRangeLoadAsTheirFallbacks) {
    struct Case {
        const char* key;
        int stored;
        // A pointer to member lets a row name the field it checks, so one loop serves them all. It
        // reaches only the int fields of PrintSettingsValues, which is why the sharpen kernel has
        // a loop of its own.
        int PrintSettingsValues::*field;
        int expected;
    };
    // A value out of range is replaced, not clamped: What 5 becomes 0 and not 3. The fallback is
    // not 0 everywhere, as FilenameUse and BitmapRotate go back to 2. For ToFile the rows fix the
    // limit exactly, with 2 kept and 3 refused.
    const Case cases[] = {
            {"Print/ToScript", 7, &PrintSettingsValues::OutputType, 0},
            {"Print/ToScript", -1, &PrintSettingsValues::OutputType, 0},
            {"Print/ToScript", 4, &PrintSettingsValues::OutputType, 4},
            {"Print/ToFile", 3, &PrintSettingsValues::ToFile, 0},
            {"Print/ToFile", 2, &PrintSettingsValues::ToFile, 2},
            {"Print/FilenameUse", 9, &PrintSettingsValues::FilenameUse, 2},
            {"Print/FilenameUse", 4, &PrintSettingsValues::FilenameUse, 4},
            {"Print/What", 5, &PrintSettingsValues::What, 0},
            {"Print/What", 3, &PrintSettingsValues::What, 3},
            {"Print/Headers", 3, &PrintSettingsValues::Headers, 0},
            {"Print/Headers", 1, &PrintSettingsValues::Headers, 1},
            {"Print/BitmapRotate", 6, &PrintSettingsValues::BitmapRotate, 2},
            {"Print/BatchPrint", 3, &PrintSettingsValues::BatchPrint, 3},
    };
    for (const Case& c : cases) {
        // Keys of earlier rows stay in the file. That does no harm, because a row checks only its
        // own field and a repeated key is overwritten first.
        Write({{c.key, c.stored}});
        CPrint print;
        print.Load();
        EXPECT_EQ(print.*(c.field), c.expected) << c.key << " " << c.stored;
    }
    // The accepted kernels are not a plain range: 4 falls back to 3 although 5 is kept.
    for (const int kernel : {4, 5, 8}) {
        Write({{"Print/Sharpen/Kernel", kernel}});
        CPrint print;
        print.Load();
        EXPECT_EQ(print.Sharpen.Kernel, kernel == 5 ? 5 : 3) << kernel;
    }
}

TEST_F(PrintSettings, OldValuesFillTheirSuccessorsAndGoAtTheNextSave) {
    // One old key may feed several new ones: IcmProfile goes to three outputs, and Batch 5 turns
    // into the switch BatchPrint 1 and the count BatchCount 5.
    Write({{"Print/IcmProfile", QStringLiteral("old.icc")},
           {"Print/Batch", 5},
           {"Print/FilenamePath", QStringLiteral("/srv/out")},
           {"Print/UseDrafts", 1}});
    CPrint print;
    print.Load();
    EXPECT_EQ(print.IcmProfileWQD, QStringLiteral("old.icc"));
    EXPECT_EQ(print.IcmProfileBitmap, QStringLiteral("old.icc"));
    EXPECT_EQ(print.IcmProfilePDF, QStringLiteral("old.icc"));
    EXPECT_EQ(print.BatchPrint, 1);
    EXPECT_EQ(print.BatchCount, 5);
    EXPECT_EQ(print.FilenamePathBitmap, QStringLiteral("/srv/out"));
    EXPECT_FALSE(print.UseDraftsPacks) << "the old drafts switch is never read";
    // The save drops the old keys, so it must follow a load that has already copied them to their
    // successors; otherwise their values would be lost.
    print.Save();

    const QStringList keys = KeysOf(ProfileFile(), QStringLiteral("Print"));
    // BitmapQuality and PrintDPI were not written above. They are listed because a save must not
    // create them either.
    for (const char* gone : {"IcmProfile", "Batch", "UseDrafts", "FilenamePath", "BitmapQuality", "PrintDPI"})
        EXPECT_FALSE(keys.contains(QLatin1String(gone))) << gone;
    // Several of these, such as ToScript and BackprintText, were not set in this test: a save
    // writes them at their defaults too.
    for (const char* kept :
         {"IcmProfileWQD", "IcmProfileBitmap", "IcmProfilePDF", "BatchPrint", "BatchCount", "FilenamePathPDF",
          "IgnoreUnmatched", "BatchPrintPreak", "SetPrintPreak", "PDF_References", "ToScript", "BackprintText"})
        EXPECT_TRUE(keys.contains(QLatin1String(kept))) << kept;

    // The old keys are gone by now, so this load shows that the values live on under the new names
    // alone.
    CPrint again;
    again.Load();
    EXPECT_EQ(again.IcmProfilePDF, QStringLiteral("old.icc"));
    EXPECT_EQ(again.BatchCount, 5);
    EXPECT_EQ(again.BatchPrint, 1);
}

TEST_F(PrintSettings, ACurrentPluginThatIsNoClassIdIsDeletedAtTheSave) {
    Write({{"Print/BmpDump/Current", QStringLiteral("not a class id")}});
    CPrint print;
    print.Load();
    EXPECT_FALSE(print.GetDumpPlugin().filled);
    // The unreadable text loaded as no plugin, and saving that state removes the key; leaving it
    // would carry the bad text into each later load.
    print.Save();
    EXPECT_FALSE(KeysOf(ProfileFile(), QStringLiteral("Print\\BmpDump")).contains(QStringLiteral("Current")));
    EXPECT_FALSE(QSettings(ProfileFile(), QSettings::IniFormat).contains(QStringLiteral("Print/BmpDump/Current")));
}

TEST_F(PrintSettings, SavedValuesLoadBackAndTheSharpenSectionIsPrintSharpen) {
    {
        CPrint print;
        print.OutputType = kOutputBitmapFiles;
        // The comma matters: QSettings reads an unquoted value with commas as a list, so the text
        // comes back whole only if it was stored quoted.
        print.FilenamePre = QStringLiteral("A, B");
        // The default is "jpg", so a load that took an empty value for an absent one would bring
        // the extension back.
        print.FilenameExt = QString();
        print.Sharpen = {true, 7, 80};
        print.What = kPrintSelectedPackages;
        // Has to follow OutputType, which selects the path field that is written.
        print.SetOutputPath(QStringLiteral("/srv/bitmaps"));
        print.Save();
    }
    const QSettings file(ProfileFile(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("Print/Sharpen/Kernel")).toInt(), 7);
    // The switch is stored as the text "1", not as the "true" QSettings would write for a bool.
    EXPECT_EQ(file.value(QStringLiteral("Print/Sharpen/On")).toString(), QStringLiteral("1"));
    CPrint print;
    print.Load();
    EXPECT_EQ(print.OutputType, kOutputBitmapFiles);
    EXPECT_EQ(print.FilenamePre, QStringLiteral("A, B"));
    EXPECT_EQ(print.FilenameExt, QString()) << "an empty extension stays empty";
    EXPECT_TRUE(print.Sharpen.On);
    EXPECT_EQ(print.Sharpen.Kernel, 7);
    EXPECT_EQ(print.Sharpen.Strength, 80);
    EXPECT_EQ(print.What, kPrintSelectedPackages);
    EXPECT_EQ(print.GetOutputPath(), QStringLiteral("/srv/bitmaps"));
}

TEST_F(PrintSettings, OutputPathsAndProfilesFollowTheOutputType) {
    CPrint print;
    print.OutputType = kOutputBitmapDump;
    // This output type has no path of its own. The text must be dropped and not end up in the
    // field of another type, which the loop below checks for all four.
    print.SetOutputPath(QStringLiteral("/nowhere"));
    EXPECT_TRUE(print.GetOutputPath().isEmpty());
    for (const QString* path :
         {&print.FilenamePathPrinter, &print.FilenamePathWQD, &print.FilenamePathBitmap, &print.FilenamePathPDF})
        EXPECT_TRUE(path->isEmpty());

    const struct {
        int type;
        QString PrintSettingsValues::*field;
    } fields[] = {{kOutputPrintJobFile, &PrintSettingsValues::IcmProfileWQD},
                  {kOutputBitmapFiles, &PrintSettingsValues::IcmProfileBitmap},
                  {kOutputPdf, &PrintSettingsValues::IcmProfilePDF}};
    for (const auto& f : fields) {
        print.OutputType = f.type;
        // The name carries the type's number, so a profile stored in another type's field shows up
        // as a wrong text.
        print.SetIcmProfile(QStringLiteral("p%1.icc").arg(f.type));
        EXPECT_EQ(print.*(f.field), QStringLiteral("p%1.icc").arg(f.type));
        EXPECT_EQ(print.GetIcmProfile(), print.*(f.field));
    }
    // For the printer the profile belongs to the printer's settings and not to a field of CPrint,
    // so it is read back both ways. A type that does not exist, 9, has no profile.
    print.OutputType = kOutputPrinter;
    print.SetIcmProfile(QStringLiteral("printer.icc"));
    EXPECT_EQ(print.GetPrinter().GetStoredIcmProfile(), QStringLiteral("printer.icc"));
    EXPECT_EQ(print.GetIcmProfile(), QStringLiteral("printer.icc"));
    EXPECT_TRUE(print.GetIcmProfile(9).isEmpty());
}

TEST_F(PrintSettings, IndexLineChoicesOutsideTheirRangeReadAsZero) {
    // Position 3 is out of range and reads as 0, while Align 2 is still valid. One bad value must
    // not discard the others, so Height 20 stays.
    Write({{"Index Line/Position", 3}, {"Index Line/Align", 2}, {"Index Line/Height", 20}});
    LoadIndexLineSettings();
    EXPECT_EQ(TheIndexLineSettings().position, 0);
    EXPECT_EQ(TheIndexLineSettings().align, 2);
    EXPECT_EQ(TheIndexLineSettings().height, 20);
    EXPECT_EQ(CPrint::Instance().GetIndexLineSettings().height, 20);
    EXPECT_FALSE(CPrint::Instance().GetIndexLine()) << "the switch starts off";
    // The fixture's reset covers CPrint but not these process-wide settings, so without this line
    // the height of 20 would reach later tests.
    TheIndexLineSettings() = IndexLineSettings();
}

// ---- Printer settings -------------------------------------------------------

namespace {

// Answers printer lookups from a fixed list, so no test depends on the printers of the machine.
// Lab-Z has default driver settings with resolution 300, Office has plain ones, and other names
// count as not installed. TearDown puts the earlier lookup back and clears the settings dialog,
// which may hold references to a test's locals.
class PrinterSettings : public PrintProfileFixture {
protected:
    void SetUp() override {
        PrintProfileFixture::SetUp();
        m_previousLookup = SetPrinterLookup([](const QString& name) -> std::optional<PrinterQueueInfo> {
            if (name == QLatin1String("Lab-Z")) {
                PrinterQueueInfo queue{name, QStringLiteral("Brevamont Cut (Z) v2"), {}};
                queue.defaults.resolution = 300;
                return queue;
            }
            if (name == QLatin1String("Office"))
                return PrinterQueueInfo{name, QStringLiteral("Generic PostScript"), {}};
            return std::nullopt;
        });
    }
    void TearDown() override {
        SetPrinterLookup(m_previousLookup);
        SetDevModeEditor(nullptr);
        PrintProfileFixture::TearDown();
    }

private:
    PrinterLookup m_previousLookup;
};

PrinterDevMode SampleDevMode() {
    PrinterDevMode mode;
    mode.pageSizeId = 0;
    // 203.2 by 254 mm is 8 by 10 inches. The fraction makes sure that the stored form keeps more
    // than whole millimetres.
    mode.pageWidthMm = 203.2;
    mode.pageHeightMm = 254;
    mode.orientation = 1;
    mode.resolution = 600;
    mode.options.insert(QStringLiteral("MediaType"), QStringLiteral("Lustre"));
    return mode;
}

} // namespace

TEST_F(PrinterSettings, LoadAndSaveKeepNameDriverSettingsAndProfile) {
    CPrinterSettings printer(QStringLiteral("Office"));
    printer.SetDevMode(SampleDevMode());
    printer.SetIcmProfile(QStringLiteral("lab.icc"));
    // The second argument is a prefix of the value names: with "Lab" the values are LabDevMode and
    // LabICMProfile. The section is given with a backslash here and read below with a slash.
    printer.Save(QStringLiteral("Print\\Printer"), QStringLiteral("Lab"));
    CPrinterSettings loaded;
    loaded.Load(QStringLiteral("Print\\Printer"), QStringLiteral("Lab"));
    EXPECT_TRUE(loaded == printer);

    loaded.ClearIcmProfile();
    // The two cleared values are saved differently: the profile's key is deleted, while the driver
    // settings keep their key with an empty value, which has to load as none.
    loaded.SetDevMode(std::nullopt);
    loaded.Save(QStringLiteral("Print\\Printer"), QStringLiteral("Lab"));
    const QSettings file(ProfileFile(), QSettings::IniFormat);
    EXPECT_FALSE(file.contains(QStringLiteral("Print/Printer/LabICMProfile"))) << "an empty profile deletes its value";
    EXPECT_TRUE(file.contains(QStringLiteral("Print/Printer/LabDevMode")));
    CPrinterSettings again;
    again.Load(QStringLiteral("Print\\Printer"), QStringLiteral("Lab"));
    EXPECT_FALSE(again.GetDevMode()) << "an empty value is no driver settings, not an empty block";
}

TEST_F(PrinterSettings, DriverSettingsOfAnotherFormatLoadAsNone) {
    const QByteArray good = SampleDevMode().Serialise();
    // The unchanged bytes have to parse first; only then do the failures below come from what was
    // altered.
    EXPECT_EQ(PrinterDevMode::Parse(good), SampleDevMode());
    QByteArray otherVersion = good;
    otherVersion[5] = 9;
    // The length has to fit exactly: three bytes too few and one too many are both refused, as is
    // a block in which a single byte differs.
    const QByteArray cases[] = {QByteArray(), QByteArray("DEVMODE of a Windows driver"), otherVersion,
                                good.left(good.size() - 3), good + "x"};
    for (const QByteArray& bytes : cases)
        EXPECT_FALSE(PrinterDevMode::Parse(bytes)) << bytes.toHex().constData();
}

TEST_F(PrinterSettings, EditingKeepsTheStoredSettingsUnlessConfirmed) {
    CPrinterSettings gone(QStringLiteral("Removed"));
    gone.SetDevMode(SampleDevMode());
    // The lookup does not know this name, so there is no driver to edit for. The answer is cancel,
    // and the settings stay for the case that the printer comes back.
    EXPECT_EQ(gone.EditDevMode(nullptr, false), kDevModeCancel);
    EXPECT_EQ(gone.GetDevMode(), SampleDevMode());
    EXPECT_FALSE(gone.HasZDriverMark());

    CPrinterSettings lab(QStringLiteral("Lab-Z"));
    EXPECT_TRUE(lab.HasZDriverMark());
    EXPECT_TRUE(lab.RefreshDevMode(nullptr)) << "without a prompt the driver's defaults are taken";
    ASSERT_TRUE(lab.GetDevMode());
    EXPECT_EQ(lab.GetDevMode()->resolution, 300);

    EXPECT_FALSE(lab.ShowProperties(nullptr)) << "no dialog installed: the answer is cancel";
    bool confirm = false;
    SetDevModeEditor([&](QWidget*, const PrinterQueueInfo& queue, PrinterDevMode& settings) {
        EXPECT_EQ(queue.name, QStringLiteral("Lab-Z"));
        EXPECT_EQ(settings.resolution, 300) << "the dialog starts from the stored settings";
        // The change is made before the answer is given. With confirm false the stored resolution
        // must still be 300, so the dialog has to work on a copy that is taken over only on true.
        settings.resolution = 1200;
        return confirm;
    });
    EXPECT_FALSE(lab.ShowProperties(nullptr));
    EXPECT_EQ(lab.GetDevMode()->resolution, 300) << "a cancelled dialog keeps the old settings";
    confirm = true;
    EXPECT_TRUE(lab.ShowProperties(nullptr));
    EXPECT_EQ(lab.GetDevMode()->resolution, 1200);
    EXPECT_FALSE(CPrinterSettings(QStringLiteral("Office")).HasZDriverMark());
}

TEST_F(PrinterSettings, TheStoredProfileWinsAndNoPrinterHasNone) {
    EXPECT_TRUE(CPrinterSettings().GetIcmProfile().isEmpty());
    CPrinterSettings printer(QStringLiteral("Office"));
    printer.SetIcmProfile(QStringLiteral("chosen.icc"));
    EXPECT_EQ(printer.GetIcmProfile(), QStringLiteral("chosen.icc"));
}

namespace {

// Keeps what Send was given and returns a preset answer and reply. The reply is handed out even
// with an answer of 0 or -1, so a caller that looks only at the bytes is found out.
class RecordingSettingsEscape : public PrinterEscape {
public:
    struct Request {
        QString printer;
        int function;
        QByteArray input;
    };
    QList<Request> requests;
    int answer = 0;
    QByteArray reply;

    int Send(const QString& printer, int function, const QByteArray& input, QByteArray& output) override {
        requests.append({printer, function, input});
        output = reply;
        return answer;
    }
};

} // namespace

TEST_F(PrinterSettings, TheOwnDriverIsRecognisedByItsAnswerOnly) {
    EXPECT_FALSE(IsOwnPrinterDriver(QStringLiteral("Office"))) << "the production channel is no maker's driver";
    // Shared ownership lets the test go on reading the requests and changing the answer after the
    // escape is installed.
    auto escape = std::make_shared<RecordingSettingsEscape>();
    SetPrinterEscape(escape);
    EXPECT_FALSE(IsOwnPrinterDriver(QStringLiteral("Office")));
    ASSERT_EQ(escape->requests.size(), 1);
    EXPECT_EQ(escape->requests[0].printer, QStringLiteral("Office"));
    EXPECT_EQ(escape->requests[0].function, 0x7F00);
    // Four zero bytes come before the tag; the 20 bytes in all leave 16 for the tag.
    EXPECT_EQ(escape->requests[0].input, QByteArray(4, '\0') + OwnDriverTag());
    EXPECT_EQ(escape->requests[0].input.size(), 20);

    // Answer and bytes both have to be right: 16 with other bytes is refused, 16 with the expected
    // bytes is accepted, and the same bytes with -1 are refused again.
    escape->answer = 16;
    escape->reply = QByteArray(16, 'x');
    EXPECT_FALSE(IsOwnPrinterDriver(QStringLiteral("Lab-Z"))) << "another answer";
    escape->reply = OwnDriverAnswer();
    EXPECT_TRUE(IsOwnPrinterDriver(QStringLiteral("Lab-Z")));
    escape->answer = -1;
    EXPECT_FALSE(IsOwnPrinterDriver(QStringLiteral("Lab-Z"))) << "a failed escape";
    // The fixture's TearDown does not touch the escape, so it is taken out here before the next
    // test.
    SetPrinterEscape(nullptr);
}

// The next file number is kept alone, ahead of the files named, and only
// when the profile's is behind; a save writes the number itself again.
TEST_F(PrintSettings, TheNextFileNumberIsKeptAloneAndAhead) {
    CPrint print;
    // If KeepNextFileNumber saved the whole setup, this value would bring its own key into the
    // file; the list of keys below must hold the file number alone.
    print.BitmapDPI = 123; // not saved
    const auto stored = [this](const char* key) { return QSettings(ProfileFile(), QSettings::IniFormat).value(key); };
    print.KeepNextFileNumber(3);
    // The profile may hold a higher number than the 3 asked for. How far ahead is left open, so
    // the steps below reckon from the number found.
    const int ahead = stored("Print/FilenameNextNo").toInt();
    EXPECT_GE(ahead, 3);
    EXPECT_EQ(KeysOf(ProfileFile(), QStringLiteral("Print")), QStringList{"FilenameNextNo"});
    print.KeepNextFileNumber(ahead);
    EXPECT_EQ(stored("Print/FilenameNextNo").toInt(), ahead) << "no write while the profile is ahead";
    // One past the stored number is the first request that finds the profile behind and has to
    // write again.
    print.KeepNextFileNumber(ahead + 1);
    EXPECT_GT(stored("Print/FilenameNextNo").toInt(), ahead);
    print.FilenameNextNo = 7;
    print.Save();
    EXPECT_EQ(stored("Print/FilenameNextNo").toInt(), 7);
    // The save put the stored number back to 7, below what was kept earlier. The comparison must
    // go by the profile and not by a remembered higher number, or 8 would not be written.
    print.KeepNextFileNumber(8);
    EXPECT_GE(stored("Print/FilenameNextNo").toInt(), 8);
}
