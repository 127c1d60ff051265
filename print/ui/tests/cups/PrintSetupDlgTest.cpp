// "Print setup" offscreen over the private CUPS server's queues and the test
// printer plug-in: the list and its selection, what OK stores, the bitmap
// setup's extension, the file check boxes and the colour profile rules.
#include "base/errors/ErrorReport.h"
#include "base/ui/ModalDialog.h"
#include "print/PrintSettings.h"
#include "print/ui/PrintBitmapSetupDlg.h"
#include "print/ui/PrintSetupDlg.h"
#include "render/colour/ColorManagementSettings.h"
#include "render/colour/ProgramProfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString kQueue = QStringLiteral("quenvar_test");
const QString kCutterQueue = QStringLiteral("quenvar_cut");
const QString kPlugin = QStringLiteral("Test Printer Plug-in");

class PrintSetup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_profile.isValid() && m_plugins.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
        const QString built = QStringLiteral(QUENVAR_TEST_PRINTER_PLUGIN);
        ASSERT_TRUE(QFile::copy(built, m_plugins.filePath(QFileInfo(built).fileName())));
        ProgramProfile(QStringLiteral("Print\\BmpDump"))
                .settings()
                .setValue(QStringLiteral("PluginFolder"), m_plugins.path());
        CPrint& settings = CPrint::Instance();
        static_cast<PrintSettingsValues&>(settings) = PrintSettingsValues();
        settings.SetPrinter(CPrinterSettings());
        settings.SetDumpPlugin(ComComponent());
        ColorManagementSettings::SetEnabled(false);
    }
    void TearDown() override {
        CPrint& settings = CPrint::Instance();
        static_cast<PrintSettingsValues&>(settings) = PrintSettingsValues();
        settings.SetPrinter(CPrinterSettings());
        settings.SetDumpPlugin(ComComponent());
    }

    static int IndexOf(CPrintSetupDlg& dialog, const QString& text) { return dialog.NameList()->findText(text); }

private:
    QTemporaryDir m_profile;
    QTemporaryDir m_plugins;
};

TEST_F(PrintSetup, ListsTheQueuesAndThePluginAndAPluginChosenEmptiesThePrinter) {
    CPrint& settings = CPrint::Instance();
    CPrinterSettings cut(kCutterQueue);
    cut.SetIcmProfile(QStringLiteral("lab.icc"));
    settings.SetPrinter(cut);
    {
        CPrintSetupDlg dialog;
        EXPECT_GE(IndexOf(dialog, kQueue), 0);
        EXPECT_GE(IndexOf(dialog, kPlugin), 0);
        ASSERT_NE(dialog.Selected(), nullptr);
        EXPECT_EQ(dialog.Selected()->printer, cut) << "the stored printer with its settings";
        EXPECT_TRUE(dialog.PrinterRadio()->isChecked());
        EXPECT_TRUE(dialog.PropertiesButton()->isEnabled());
        EXPECT_FALSE(dialog.BitmapSetupButton()->isEnabled());

        dialog.NameList()->setCurrentIndex(IndexOf(dialog, kPlugin));
        EXPECT_FALSE(dialog.ToFileCheck()->isEnabled()) << "paper and file boxes are the printer's";
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(settings.OutputType, kOutputBitmapDump);
    EXPECT_EQ(settings.GetDumpPlugin().name, kPlugin);
    EXPECT_TRUE(settings.GetPrinter().GetName().isEmpty());

    // Opened again, the plug-in is the one selected.
    CPrintSetupDlg again;
    ASSERT_NE(again.Selected(), nullptr);
    EXPECT_EQ(again.NameList()->currentText(), kPlugin);
}

TEST_F(PrintSetup, BitmapSetupSetsTheExtensionOnlyWhenTheFormatChanged) {
    CPrint::Instance().OutputType = kOutputBitmapFiles;
    CPrintSetupDlg dialog;
    dialog.ExtensionEdit()->setText(QStringLiteral("jpeg"));
    ScopedAnsweredModalDialogs answered;
    const auto answer = [](int format) {
        QTimer::singleShot(0, [format] {
            auto* setup = qobject_cast<CPrintBitmapSetupDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(setup, nullptr);
            if (format)
                setup->FormatList()->setCurrentIndex(setup->FormatList()->findData(format));
            setup->accept();
        });
    };
    answer(0);
    dialog.OnBitmapSetup();
    EXPECT_EQ(dialog.ExtensionEdit()->text(), QStringLiteral("jpeg")) << "the format stayed";
    answer(75);
    dialog.OnBitmapSetup();
    EXPECT_EQ(dialog.ExtensionEdit()->text(), QStringLiteral("png"));
}

TEST_F(PrintSetup, PdfOutputShowsItsOwnExtensionAndKeepsTheOthers) {
    CPrint& settings = CPrint::Instance();
    settings.OutputType = kOutputPdf;
    settings.FilenameExt = QStringLiteral("jpg");
    CPrintSetupDlg dialog;
    QLineEdit& extension = *dialog.ExtensionEdit();
    EXPECT_EQ(extension.text(), QStringLiteral("pdf"));
    EXPECT_TRUE(extension.isReadOnly());

    dialog.BitmapRadio()->setChecked(true);
    EXPECT_EQ(extension.text(), QStringLiteral("jpg"));
    EXPECT_FALSE(extension.isReadOnly());
    extension.setText(QStringLiteral("tif"));
    dialog.PdfRadio()->setChecked(true);
    EXPECT_EQ(extension.text(), QStringLiteral("pdf"));
    dialog.accept();
    EXPECT_EQ(settings.OutputType, kOutputPdf);
    EXPECT_EQ(settings.FilenameExt, QStringLiteral("tif")) << "the bitmap files' extension stays theirs";
}

TEST_F(PrintSetup, PrintToFileClearsTheIndividualFilesAndSeparatePages) {
    CPrint& settings = CPrint::Instance();
    settings.SetPrinter(CPrinterSettings(kQueue));
    settings.ToFile = kToFilePerPage;
    CPrintSetupDlg dialog;
    EXPECT_TRUE(dialog.IndividualCheck()->isChecked());
    EXPECT_TRUE(dialog.PrefixEdit()->isEnabled());
    EXPECT_FALSE(dialog.SeparateCheck()->isEnabled());
    dialog.IndividualCheck()->setChecked(false);
    EXPECT_TRUE(dialog.SeparateCheck()->isEnabled());
    dialog.ToFileCheck()->setChecked(true);
    EXPECT_FALSE(dialog.SeparateCheck()->isEnabled());
    dialog.IndividualCheck()->setChecked(true);
    EXPECT_FALSE(dialog.ToFileCheck()->isChecked()) << "they exclude each other";
    dialog.ToFileCheck()->setChecked(true);
    EXPECT_FALSE(dialog.IndividualCheck()->isChecked());
    EXPECT_FALSE(dialog.PrefixEdit()->isEnabled());
    dialog.accept();
    EXPECT_EQ(settings.ToFile, kToOneFile);
}

TEST_F(PrintSetup, ProfilesAreRequiredWithColourManagementAndKeptWithout) {
    CPrint& settings = CPrint::Instance();
    settings.IcmProfileWQD = QStringLiteral("job.icc");
    settings.IcmProfileBitmap = QStringLiteral("bitmap.icc");
    settings.IcmProfilePDF = QStringLiteral("pdf.icc");
    {
        CPrintSetupDlg dialog;
        EXPECT_EQ(dialog.ProfileText()->text(), QStringLiteral("Color Management is not enabled"));
        EXPECT_FALSE(dialog.ProfileButton()->isEnabled());
        dialog.BitmapRadio()->setChecked(true);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(settings.IcmProfileWQD, QStringLiteral("job.icc"));
    EXPECT_EQ(settings.IcmProfileBitmap, QStringLiteral("bitmap.icc"));
    EXPECT_EQ(settings.IcmProfilePDF, QStringLiteral("pdf.icc"));

    ColorManagementSettings::SetEnabled(true);
    settings.IcmProfilePDF.clear();
    settings.OutputType = kOutputPrinter;
    settings.SetPrinter(CPrinterSettings(kQueue));
    ScopedReportCapture boxes;
    CPrintSetupDlg dialog;
    dialog.ProfileText()->clear(); // the queue has no profile of its own here
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Reports()[0].text,
              QStringLiteral("Color management is currently enabled, which requires that a color profile be "
                             "selected."));
    dialog.PdfRadio()->setChecked(true);
    EXPECT_EQ(dialog.ProfileText()->text(), QString());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(settings.OutputType, kOutputPdf);
}

TEST_F(PrintSetup, TheCutterSetupRunsTheCuttersOwnSetup) {
    struct SetupCutter : CCutter {
        QWidget** shownOver = nullptr;
        QString GetName() override { return QStringLiteral("Test"); }
        bool RunSetup(QWidget* parent) override {
            *shownOver = parent;
            return true;
        }
    };
    QWidget* shownOver = nullptr;
    SetCutterMaker([&shownOver] {
        auto cutter = std::make_unique<SetupCutter>();
        cutter->shownOver = &shownOver;
        return cutter;
    });
    {
        CPrintSetupDlg dialog;
        dialog.CutterSetupButton()->click();
        EXPECT_EQ(shownOver, &dialog);
    }
    CPrint::Instance().Save(); // drops the cutter
    SetCutterMaker(nullptr);
}

} // namespace
