// A lab's day on the real program: the main window started as the program
// starts, on the demo lab, from the day's download to printed, filed and
// delivered products, each output read back by a tool that is not ours.
// The steps run in order on one lab and one workstation. The lab, its
// orders and its stand-ins are the demo lab's: demo/README.md.
#include "tests/labday/LabDay.h"

#include "app/MainFrame.h"
#include "app/PrintCommands.h"
#include "print/PrintSettings.h"
#include "templates/DesignHeader.h"
#include "templates/TemplateFileDialog.h"
#include "print/ui/PrintQuenvarDlg.h"
#include "app/ui/StandInScreens.h"
#include "base/CommandTable.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"
#include "delivery/ui/QuenvarDigitalDeliveryFrame.h"
#include "delivery/ui/QuenvarDigitalDeliveryToolsDlg.h"
#include "delivery/ui/QuenvarDigitalDeliveryWindow.h"
#include "document/TheDocument.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarSettings.h"
#include "orders/statistics/QueueStatistics.h"
#include "orders/identify/IdentifyRow.h"
#include "orders/ui/identify/OrdersItemsIdentifyDlg.h"
#include "orders/ui/screen/QuenvarPreviewView.h"
#include "orders/ui/screen/QuenvarQueueView.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/ParseList.h"
#include "pages/Page.h"
#include "orders/ui/screen/OrdersScreenCommands.h"
#include "tests/support/portal/PortalDouble.h"
#include "tests/support/storage/StorageDouble.h"

#include <QCheckBox>
#include <QColor>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QDialogButtonBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSizeF>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using labday::Lab;

// The one lab of the day, made before the first step.
Lab* lab = nullptr;
bool made = false;

class LabDayTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        lab = new Lab;
        made = lab->Make() && lab->Start();
    }
    static void TearDownTestSuite() {
        delete lab;
        lab = nullptr;
    }
    void SetUp() override {
        reports = std::make_unique<ScopedReportCapture>();
        ASSERT_TRUE(made) << "the lab or the workstation did not start";
    }
    // The day shows the operator no error.
    void TearDown() override {
        for (const ErrorReport& report : reports->Reports())
            ADD_FAILURE() << "reported: " << report.text.toStdString();
        reports.reset();
    }

    std::unique_ptr<ScopedReportCapture> reports;
};

// The grid's rows of one kind (QueueRowKind), as DescribeRow gives them.
QStringList RowsOfKind(int kind) {
    QStringList rows;
    for (const QString& row : labday::GridRows(lab->Queue()))
        if (row.startsWith(QString::number(kind) + QLatin1Char(' ')))
            rows << row;
    return rows;
}

TEST_F(LabDayTest, StartUpListsTheDaysOrders) {
    // The engine's first refresh downloads the day from the portal: every
    // order with something to print (the digital-only one goes to delivery
    // alone), seven of them with a sibling's item.
    ASSERT_TRUE(labday::WaitFor([] { return RowsOfKind(kQueueOrderRow).size() == 29; }))
            << labday::GridRows(lab->Queue()).join('\n').toStdString();
    EXPECT_EQ(RowsOfKind(kQueueItemRow).size(), 36);
    EXPECT_EQ(lab->Scalar("SELECT COUNT(*) FROM Orders"), "30");
    // The orders are of the day the lab was made: their date shows as DATE.
    QStringList rows = labday::GridRows(lab->Queue());
    rows.replaceInStrings(QRegularExpression(QStringLiteral("^(9 \\d+ \\| #SP-\\d{4}) .+( - Spring School 2026)")),
                          QStringLiteral("\\1 DATE\\2"));
    for (const char* expected :
         {"9 2 | #SP-0002 DATE - Spring School 2026 | C002: Müller, Seán | Held:  Requires Retouching | "
          "#ffdc00/#000000 | #ffdc00/#000000",
          "0 3 | A: Package A - 3 ? O'Connell-Ní Dhuibhir, Maëlys |  |  | #e4ffff/#000000 | -/-",
          "9 4 | #SP-0004 DATE - Spring School 2026 | C004: Smith-Jones, Jean-Luc |  | #dcdcdc/#000000 | "
          "#dcdcdc/#000000",
          "0 36 | B: Package B - 36 (Karl-Heinz  Zieliński) |  |  | #ffffff/#000000 | -/-"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(lab->Scalar("SELECT COUNT(*) FROM Orders WHERE DATE(OrderDate)=CURDATE()"), "24") << "placed today";
}

// The holders of a page's image that show a picture.
int PicturedHolders(const std::shared_ptr<pmvImage::IImage>& image) {
    int count = 0;
    const auto items = pmvImage::CreateParseList(image, pmvImage::Rect{0, 0, 1, 1});
    for (int i = 0; i < items->count(); ++i) {
        const auto holder = std::dynamic_pointer_cast<pmvImage::Holder>(items->item(i)->object());
        count += holder && holder->image() ? 1 : 0;
    }
    return count;
}

// The Orders screen's preview of the class composite, once it has nothing
// left to do, shows each portrait the printed page has: the same holders
// hold a picture.
TEST_F(LabDayTest, ThePreviewOfTheClassCompositeShowsEveryPortraitOfThePrint) {
    const QString component =
            lab->Scalar("SELECT oc.OrderComponentID FROM OrderComponents oc JOIN Products p USING (ProductID) "
                        "WHERE p.ProductKey='CMP' ORDER BY oc.OrderComponentID LIMIT 1");
    const QString item =
            lab->Scalar(QStringLiteral("SELECT OrderItemID FROM OrderComponents WHERE OrderComponentID=") + component);
    ASSERT_FALSE(item.isEmpty());
    std::map<QString, std::shared_ptr<CPage>> built;
    CQuenvarPreviewView view(lab->Engine(), false);
    view.SetPageSource([&built](const QString& key, QString* error) {
        return built[key] = lab->Engine().GetComponentPage(key, error);
    });
    view.resize(900, 600);
    const QString order = lab->Engine().GetItemOrderKey(item);
    lab->Engine().SetSelection({order}, {item});
    // Painted at once (the page filled while its portraits are still being
    // made), then prepared to its end and painted again.
    QImage shown(view.size(), QImage::Format_RGB32);
    view.OnIdlePass();
    view.PaintTo(shown);
    for (int pass = 0; pass < 100000 && view.IsWorkPending(); ++pass)
        view.OnIdlePass();
    view.PaintTo(shown);
    ASSERT_TRUE(built.count(component));
    const int previewed = PicturedHolders(built[component]->GetImage(PageImagePreview));
    const int printed = PicturedHolders(lab->Engine().GetComponentPage(component)->GetImage(PageImageFinal));
    EXPECT_GE(printed, 20);
    EXPECT_EQ(previewed, printed);
}

// The designer's Open dialog shows every template of the lab under one of
// its template filters, not only under "All Files".
TEST_F(LabDayTest, TheDesignersOpenDialogOffersEveryTemplateOfTheLab) {
    const QStringList filters = TemplateFileRequestFor(DesignKindNone, false).filters;
    QStringList patterns;
    for (const QString& filter : filters.mid(0, filters.size() - 1)) { // the last: "All Files"
        const int open = filter.indexOf(QLatin1Char('('));
        patterns += filter.mid(open + 1, filter.indexOf(QLatin1Char(')')) - open - 1).split(QLatin1Char(' '));
    }
    const QDir templates(lab->Folder() + QStringLiteral("/templates"));
    const QStringList files = templates.entryList(QDir::Files);
    EXPECT_EQ(files.size(), 5);
    EXPECT_EQ(templates.entryList(patterns, QDir::Files), files) << patterns.join(' ').toStdString();
}

// The item of the order for a subject key the job lacks.
TEST_F(LabDayTest, IdentificationCreatesTheUnknownSubject) {
    CTheDocument& document = lab->Document();
    lab->Engine().SetJobFilter(1);
    const QString subjectsBefore = lab->Scalar("SELECT COUNT(*) FROM Subjects");
    bool suggestedNothing = false;
    labday::WithModal<OrdersItemsIdentifyDlg>(
            [&] { document.Commands().Execute(ID_ORDERS_IDENTIFY); },
            [&](OrdersItemsIdentifyDlg& dialog) {
                QTableWidget* table = dialog.ItemsTable();
                int row = -1;
                labday::WaitFor([&] {
                    for (int r = 0; r < table->rowCount(); ++r)
                        if (dialog.RowAt(r).orderKey == QLatin1String("SP-0003"))
                            row = r;
                    return row >= 0;
                });
                ASSERT_GE(row, 0);
                // The list starts at folder items only: the operator widens it.
                for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
                    if (box->text().endsWith(QLatin1String(" only")) && box->isChecked())
                        box->click();
                ASSERT_TRUE(labday::WaitFor([&] { return !table->isRowHidden(row); }));
                // Only the item with identify data is listed.
                EXPECT_EQ(table->rowCount(), 1);
                EXPECT_EQ(dialog.RowAt(row).SuppliedText(), QStringLiteral("O'Connell-Ní Dhuibhir, Maëlys"));
                table->setCurrentCell(row, OrdersItemsIdentifyDlg::ColumnSupplied,
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                QPushButton* create = dialog.Button(QStringLiteral("Create"));
                ASSERT_TRUE(labday::WaitFor([create] { return create->isEnabled(); }));
                suggestedNothing = !dialog.RowAt(row).HasSuggestion() && dialog.RowAt(row).entityText.isEmpty();
                create->click();
                EXPECT_TRUE(dialog.RowAt(row).IsIdentified());
                dialog.Button(QStringLiteral("Done"))->click();
            });
    EXPECT_TRUE(suggestedNothing);
    EXPECT_EQ(lab->Scalar("SELECT COUNT(*) FROM Subjects").toInt(), subjectsBefore.toInt() + 1);
    EXPECT_EQ(lab->Scalar("SELECT CONCAT(Firstname,' ',Lastname) FROM SubjectDetails ORDER BY SubjectID DESC LIMIT 1"),
              QStringLiteral("Maëlys O'Connell-Ní Dhuibhir"));
    // The queue shows the item identified with the new subject, which has no
    // portrait yet (nor did the order send one): its 5 x 7 would print
    // without one, and the queue and the preview say so.
    EXPECT_TRUE(labday::WaitFor([] {
        return RowsOfKind(kQueueItemRow)
                .contains(QStringLiteral("0 3 | A: Package A - 3 (Maëlys  O'Connell-Ní Dhuibhir) { O'Connell-Ní "
                                         "Dhuibhir, Maëlys }  - Missing image. |  |  | "
                                         "#ffffff/#000000 | -/-"));
    })) << RowsOfKind(kQueueItemRow).mid(0, 3).join('\n').toStdString();
    CQuenvarPreviewView preview(lab->Engine(), false);
    lab->Engine().SetSelection({lab->Engine().GetItemOrderKey(QStringLiteral("3"))}, {QStringLiteral("3")});
    EXPECT_TRUE(preview.MarksMissingPicture());
    lab->Engine().SetSelection({}, {QStringLiteral("4")});
    EXPECT_FALSE(preview.MarksMissingPicture()) << "an item whose order sent its portrait";
}

// Every order shown, selected.
void SelectAllOrders() {
    const QStringList keys = lab->Engine().GetOrderKeys();
    lab->Engine().SetSelection(ObjectIdSet(keys.begin(), keys.end()), {});
}

// File > Print with the dialog answered: the selected orders, no headers,
// the unprinted components only or all of them.
void PrintSelectedOrders(bool unprintedOnly = true) {
    labday::WithModal<CPrintQuenvarDlg>(
            [] { lab->Document().Commands().Execute(ID_PRINT); },
            [unprintedOnly](CPrintQuenvarDlg& dialog) {
                for (QRadioButton* button : dialog.findChildren<QRadioButton*>())
                    if (button->text() == QLatin1String("Selected order(s)"))
                        button->click();
                for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
                    if (box->text() == QLatin1String("With no headers") && !box->isChecked())
                        box->click();
                    if (box->text() == QLatin1String("&Unprinted only") && box->isChecked() != unprintedOnly)
                        box->click();
                }
                dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            });
}

// The card colour of a subject's portrait; empty for a subject without one.
QColor PortraitColour(const QString& subjectKey) {
    const QImage portrait(lab->Folder() + QStringLiteral("/portraits/") + subjectKey + QStringLiteral(".jpg"));
    return portrait.isNull() ? QColor() : portrait.pixelColor(20, 20);
}

// What the print run must give, read from the day's orders: every sheet
// of the printable orders in order, item and component order, each copy a
// sheet: "portrait #rrggbb" (the subject's card; no colour for the subject
// the job lacked, who has no picture) or "composite".
QStringList ExpectedSheets() {
    QFile file(lab->Folder() + QStringLiteral("/orders.xml"));
    QDomDocument orders;
    if (!file.open(QIODevice::ReadOnly) || !orders.setContent(&file))
        return {};
    QStringList sheets;
    const QDomNodeList list = orders.elementsByTagName(QStringLiteral("Order"));
    for (int o = 0; o < list.size(); ++o) {
        QStringList orderSheets;
        bool held = false;
        const QDomNodeList items = list.at(o).toElement().elementsByTagName(QStringLiteral("Item"));
        for (int i = 0; i < items.size(); ++i) {
            const QDomElement item = items.at(i).toElement();
            const QColor colour = PortraitColour(item.attribute(QStringLiteral("shoot-subject")));
            const QDomNodeList components = item.elementsByTagName(QStringLiteral("Component"));
            QStringList composites;
            for (int c = 0; c < components.size(); ++c) {
                const QDomElement component = components.at(c).toElement();
                const QString product = component.attribute(QStringLiteral("product"));
                held = held || product == QLatin1String("RET");
                if (component.hasAttribute(QStringLiteral("digital-dpi")) || product == QLatin1String("RET"))
                    continue;
                const QString sheet =
                        product == QLatin1String("CMP")
                                ? QStringLiteral("composite")
                                : QStringLiteral("portrait ") + (colour.isValid() ? colour.name() : QString());
                for (int copy = 0; copy < component.attribute(QStringLiteral("copies")).toInt(); ++copy)
                    (product == QLatin1String("CMP") ? composites : orderSheets) << sheet;
            }
            orderSheets << composites; // packages before composites
        }
        if (!held)
            sheets << orderSheets;
    }
    return sheets;
}

// The sheets of a printed PDF in the same words: landscape pages are the
// class composite, a portrait page names the portrait colour nearest its
// own (within a tolerance).
QStringList PrintedSheets(const QList<labday::PageLook>& looks, const QStringList& expected) {
    QList<QColor> known;
    for (const QString& sheet : expected)
        if (sheet.startsWith(QLatin1String("portrait #")))
            known << QColor(sheet.mid(9));
    QStringList sheets;
    for (const labday::PageLook& look : looks) {
        const QStringList size = look.size.split(QLatin1Char('x'));
        if (size.value(0).toInt() > size.value(1).toInt()) {
            sheets << QStringLiteral("composite");
            continue;
        }
        QString name;
        int nearest = 40; // the page's colour comes within 8 a channel
        const QColor colour(look.colour);
        for (const QColor& candidate : known) {
            const int distance = std::abs(candidate.red() - colour.red()) +
                                 std::abs(candidate.green() - colour.green()) +
                                 std::abs(candidate.blue() - colour.blue());
            if (colour.isValid() && distance < nearest) {
                nearest = distance;
                name = candidate.name();
            }
        }
        sheets << QStringLiteral("portrait ") + name;
    }
    return sheets;
}

// The size of a sheet in inches, by product: the packages are 5 x 7 in
// portrait pages, the class composite a 10 x 8 in landscape one.
QSizeF SheetInches(const QString& sheet) {
    return sheet == QLatin1String("composite") ? QSizeF(10, 8) : QSizeF(5, 7);
}

QStringList ExpectedSizes(const QStringList& sheets, double unitsPerInch) {
    QStringList sizes;
    for (const QString& sheet : sheets) {
        const QSizeF size = SheetInches(sheet) * unitsPerInch;
        sizes << QStringLiteral("%1x%2").arg(qRound(size.width())).arg(qRound(size.height()));
    }
    return sizes;
}

// The lab's printer keeps 5 x 7 in as its own paper; with the Print setup
// the demo stores, every product prints whole on a paper of its own size,
// and nothing asks whether to print a page cut off.
TEST_F(LabDayTest, PrintingToTheQueueGivesEachSheetWithItsSubject) {
    const QList<int> before = labday::CompletedJobs();
    CPrint::Instance().OutputType = kOutputPrinter;
    SelectAllOrders();
    ScopedQuestionAnswer no(false);
    PrintSelectedOrders();
    EXPECT_TRUE(no.Questions().isEmpty()) << no.Questions().join(QLatin1Char('\n')).toStdString();
    QList<int> jobs = labday::CompletedJobs();
    for (int job : before)
        jobs.removeAll(job);
    ASSERT_EQ(jobs.size(), 1);
    const QStringList expected = ExpectedSheets();
    ASSERT_GT(expected.size(), 60);
    // One page per sheet and copy, of its product's size (pdfinfo), each
    // with its subject's picture (pdftoppm).
    QTemporaryDir pages;
    const QList<labday::PageLook> looks = labday::PageLooks(labday::JobDocument(jobs.first()), pages.path());
    QStringList sizes;
    for (const labday::PageLook& look : looks)
        sizes << look.size;
    EXPECT_EQ(sizes, ExpectedSizes(expected, 72));
    const QStringList printed = PrintedSheets(looks, expected);
    EXPECT_EQ(printed.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

// The resolution of the file outputs: low, to keep the day quick; the
// sizes still follow each product.
constexpr int kFileDpi = 100;

// Prints the selection again (the components are printed by now) to an
// output of files; the files written, by name. The printed orders left the
// Unprinted view as they were marked: a search for the day's order keys
// shows them again, and the Unprinted view comes back afterwards.
QStringList PrintSelectionToFiles(int outputType, const QString& folderName, const QString& pattern) {
    const QString folder = lab->Out(folderName);
    EXPECT_TRUE(QDir().mkpath(folder));
    CPrint::Instance().BitmapDPI = kFileDpi;
    CPrint::Instance().PDF_DPI = kFileDpi;
    CPrint::Instance().OutputType = outputType;
    CPrint::Instance().SetOutputPath(folder);
    lab->Engine().SetSearch(QStringLiteral("SP-"));
    SelectAllOrders();
    PrintSelectedOrders(false);
    lab->Engine().ShowUnprinted();
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

TEST_F(LabDayTest, TheSameSelectionToPdf) {
    const QStringList files = PrintSelectionToFiles(kOutputPdf, QStringLiteral("pdf"), QStringLiteral("*.pdf"));
    ASSERT_EQ(files.size(), 1);
    const QString pdf = lab->Out(QStringLiteral("pdf/")) + files.first();
    EXPECT_TRUE(labday::ToolOutput(QStringLiteral("qpdf"), {"--check", pdf})
                        .contains("No syntax or stream encoding errors"));
    const QStringList expected = ExpectedSheets();
    QTemporaryDir pages;
    const QList<labday::PageLook> looks = labday::PageLooks(pdf, pages.path());
    QStringList sizes;
    for (const labday::PageLook& look : looks)
        sizes << look.size;
    EXPECT_EQ(sizes, ExpectedSizes(expected, 72));
    EXPECT_EQ(PrintedSheets(looks, expected).join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
}

TEST_F(LabDayTest, TheSameSelectionToJpegBitmapFiles) {
    const QStringList files =
            PrintSelectionToFiles(kOutputBitmapFiles, QStringLiteral("bitmaps"), QStringLiteral("*.jpg"));
    // One file a page, named by its sequence number and its copies: "7(2).jpg".
    const QRegularExpression name(QStringLiteral("^(\\d+)\\((\\d+)\\)\\.jpg$"));
    QMap<int, QString> inOrder;
    for (const QString& file : files) {
        const QRegularExpressionMatch match = name.match(file);
        EXPECT_TRUE(match.hasMatch()) << file.toStdString();
        inOrder.insert(match.captured(1).toInt(), file);
    }
    QStringList sheets, resolutions;
    for (const QString& file : inOrder) {
        const QStringList look = labday::ToolOutput(QStringLiteral("identify"),
                                                    {"-format", "%w %h %x %y %m", lab->Out("bitmaps/" + file)})
                                         .split(QLatin1Char(' '));
        ASSERT_EQ(look.size(), 5) << file.toStdString();
        EXPECT_EQ(look.mid(2), QStringList({QString::number(kFileDpi), QString::number(kFileDpi), "JPEG"}))
                << file.toStdString();
        for (int copy = 0; copy < name.match(file).captured(2).toInt(); ++copy)
            sheets << look.at(0) + QLatin1Char('x') + look.at(1);
    }
    EXPECT_EQ(sheets, ExpectedSizes(ExpectedSheets(), kFileDpi));
}

TEST_F(LabDayTest, TheSameSelectionToAPrintJobFile) {
    const QStringList files =
            PrintSelectionToFiles(kOutputPrintJobFile, QStringLiteral("jobs"), QStringLiteral("*.wqd"));
    ASSERT_EQ(files.size(), 1);
    const QJsonObject job =
            QJsonDocument::fromJson(
                    labday::ToolOutput(QStringLiteral("/usr/bin/python3"), // the system's, with olefile
                                       {QStringLiteral(QUENVAR_SOURCE_DIR "/print/tests/print_job_read.py"),
                                        lab->Out(QStringLiteral("jobs/")) + files.first()})
                            .toUtf8())
                    .object()[QStringLiteral("header")]
                    .toObject();
    const QJsonArray pages = job[QStringLiteral("pages")].toArray();
    EXPECT_EQ(job[QStringLiteral("page_count")].toInt(), pages.size());
    // A record a page with its copies and its size in inches.
    QStringList sheets;
    for (const QJsonValue& value : pages) {
        const QJsonObject page = value.toObject();
        for (int copy = 0; copy < page[QStringLiteral("copies")].toInt(); ++copy)
            sheets << QStringLiteral("%1x%2")
                              .arg(qRound(page[QStringLiteral("width")].toDouble()))
                              .arg(qRound(page[QStringLiteral("height")].toDouble()));
    }
    EXPECT_EQ(sheets, ExpectedSizes(ExpectedSheets(), 1));
}

TEST_F(LabDayTest, PrintedComponentsAreMarkedAndARefreshLeavesTheHeldOrder) {
    // Every component of the printed orders is marked printed; the digital
    // order and the one held for retouching are not.
    EXPECT_EQ(lab->Scalar("SELECT GROUP_CONCAT(DISTINCT o.OrderKey ORDER BY o.OrderKey) FROM Orders o JOIN "
                          "OrderItems i USING (OrderID) JOIN OrderComponents c USING (OrderItemID) WHERE c.Status<>-1"),
              QStringLiteral("SP-0001,SP-0002"));
    // A refresh: the printed orders leave the unprinted view, the held one
    // stays with its item.
    lab->Document().Commands().Execute(ID_ORDERS_REFRESH);
    EXPECT_EQ(RowsOfKind(kQueueOrderRow).size(), 1);
    EXPECT_EQ(RowsOfKind(kQueueItemRow).size(), 1);
    EXPECT_TRUE(labday::GridRows(lab->Queue()).join('\n').contains("#SP-0002 "));
}

TEST_F(LabDayTest, ProcessingTheQueueDeliversTheDigitalProduct) {
    const QString order = lab->Scalar("SELECT OrderID FROM Orders WHERE OrderKey='SP-0001'");
    const QString component = lab->Scalar("SELECT c.OrderComponentID FROM OrderItems JOIN OrderComponents c USING "
                                          "(OrderItemID) WHERE OrderID=" +
                                          order);
    // Orders are added to the queue from the first start; the operator
    // turns the processing on.
    auto& screen = dynamic_cast<QuenvarDigitalDeliveryFrame&>(*lab->Frame().Screen(ScreenDelivery));
    QCheckBox* process = screen.Window()->Tools()->ProcessBox();
    ASSERT_FALSE(process->isChecked());
    process->click();
    ASSERT_TRUE(labday::WaitFor(
            [&] { return lab->Scalar("SELECT COUNT(*) FROM DigitalDelivery WHERE EmailDate IS NOT NULL") == "1"; },
            60000))
            << lab->Scalar("SELECT GROUP_CONCAT(ErrorLog) FROM DigitalDeliveryComponents").toStdString();
    EXPECT_EQ(lab->Scalar("SELECT COUNT(*) FROM DigitalDeliveryQueue"), "0");

    // The bucket holds the portrait as a JPEG at the ordered resolution.
    const QUrl url(lab->Scalar("SELECT Url FROM DigitalDeliveryComponents WHERE OrderComponentID=" + component));
    const QString prefix = QStringLiteral("/") + QLatin1String(labday::kBucket) + QLatin1Char('/');
    ASSERT_TRUE(url.path().startsWith(prefix)) << url.toString().toStdString();
    const storagetest::StoredObject object =
            lab->Storage().Read(QLatin1String(labday::kAccessKey), QLatin1String(labday::kSecretKey),
                                QLatin1String(labday::kBucket), url.path().mid(prefix.size()));
    ASSERT_TRUE(object.found);
    EXPECT_EQ(object.contentType, "image/jpeg");
    QFile file(lab->Out(QStringLiteral("delivered.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(object.body);
    file.close();
    // An image product is delivered at its picture's own pixel size (the
    // width within the rounding of the page's proportions, which the
    // picture's preview gives).
    const QStringList look =
            labday::ToolOutput(QStringLiteral("identify"), {"-format", "%m %w %h", file.fileName()}).split(' ');
    ASSERT_EQ(look.size(), 3);
    EXPECT_EQ(look.at(0), "JPEG");
    EXPECT_NEAR(look.at(1).toInt(), 1200, 2);
    EXPECT_EQ(look.at(2), "1800");
    const QImage delivered(file.fileName());
    const QColor card = delivered.pixelColor(20, 20);
    const QColor portrait = PortraitColour(QStringLiteral("S001"));
    EXPECT_LT(std::abs(card.red() - portrait.red()) + std::abs(card.green() - portrait.green()) +
                      std::abs(card.blue() - portrait.blue()),
              40)
            << card.name().toStdString() << " " << portrait.name().toStdString();

    // The portal was asked to e-mail the customer.
    int emails = 0;
    for (const portaltest::RecordedRequest& request : lab->Portal().Requests())
        if (request.method == QLatin1String("POST") && request.target.startsWith("/yxo/email"))
            ++emails;
    EXPECT_EQ(emails, 1);
}

// Printing the held order alone: nothing until its retouching is completed,
// then its portrait.
TEST_F(LabDayTest, TheHeldOrderIsPrintedOnceItsRetouchingIsCompleted) {
    const QString held = lab->Scalar("SELECT OrderID FROM Orders WHERE OrderKey='SP-0002'");
    const QString folder = lab->Out(QStringLiteral("held"));
    ASSERT_TRUE(QDir().mkpath(folder));
    CPrint::Instance().OutputType = kOutputPdf;
    CPrint::Instance().SetOutputPath(folder);
    lab->Engine().SetSelection({held}, {});
    PrintSelectedOrders();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(reports->Count(), 1);
    EXPECT_EQ(reports->Reports().first().text, QStringLiteral("There is nothing to print."));
    reports->Clear();

    lab->Document().Commands().Execute(ID_ORDERS_RETOUCHING_COMPLETED);
    EXPECT_EQ(lab->Scalar("SELECT GROUP_CONCAT(Status) FROM Retouches WHERE OrderID=" + held), "-1");
    PrintSelectedOrders();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QTemporaryDir pages;
    const QString portrait = QStringLiteral("portrait ") + PortraitColour(QStringLiteral("S002")).name();
    EXPECT_EQ(PrintedSheets(labday::PageLooks(folder + QLatin1Char('/') + files.first(), pages.path()), {portrait}),
              QStringList{portrait});
    EXPECT_EQ(lab->Scalar("SELECT GROUP_CONCAT(c.Status) FROM OrderItems JOIN OrderComponents c USING (OrderItemID) "
                          "JOIN Products USING (ProductID) WHERE Products.Type=1 AND OrderID=" +
                          held),
              "-1");
    // Printed whole, the order leaves the view of what is still to print.
    EXPECT_TRUE(labday::WaitFor([] {
        return RowsOfKind(kQueueOrderRow).isEmpty() && RowsOfKind(kQueueItemRow).isEmpty();
    })) << labday::GridRows(lab->Queue()).join('\n').toStdString();
}

TEST_F(LabDayTest, RemovingAnOrderAsksAndRemovesIt) {
    const QString held = lab->Scalar("SELECT OrderID FROM Orders WHERE OrderKey='SP-0002'");
    const QString orders = lab->Scalar("SELECT COUNT(*) FROM Orders");
    lab->Engine().SetSelection({held}, {});
    ScopedQuestionAnswer yes(true);
    lab->Document().Commands().Execute(ID_ORDERS_REMOVE);
    EXPECT_EQ(yes.Questions(), QStringList{"Are you really sure you want to remove selected order(s)?"});
    EXPECT_EQ(lab->Scalar("SELECT COUNT(*) FROM Orders").toInt(), orders.toInt() - 1);
    EXPECT_EQ(lab->Scalar("SELECT COUNT(*) FROM Orders WHERE OrderKey='SP-0002'"), "0");
}

// The program ends as the operator exits; the next start, on the same
// profile and database, reads back what the day left.
// Tools > View queue statistics on the job: the pages the lab's production
// queue holds, counted, and their export.
TEST_F(LabDayTest, TheQueueStatisticsCountTheJobsQueuedPages) {
    CTheDocument& document = lab->Document();
    ASSERT_TRUE(document.OpenDocumentFile(QStringLiteral("SQL:Spring School 2026:SPRING26")));
    QueueStatistics statistics;
    CountQueueStatistics(document, QString(), true, QueueStatisticsGroup::Description, false, statistics);
    document.CloseJob();
    int total = 0, unprinted = 0, held = 0;
    for (const auto& entry : statistics) {
        total += entry.second.Total;
        unprinted += entry.second.Unprinted;
        held += entry.second.Held;
    }
    EXPECT_EQ(total, 12);    // eight pages, four of them of two copies
    EXPECT_EQ(unprinted, 9); // all but the first two pages' three copies
    EXPECT_GT(held, 0);
    const QString path = lab->Out(QStringLiteral("queue-statistics.txt"));
    ExportQueueStatistics(statistics, path);
    EXPECT_GT(QFileInfo(path).size(), 3) << "more than the byte order mark";
}

TEST_F(LabDayTest, ExitSavesTheSettingsAndTheNextStartShowsTheSameState) {
    const QStringList rows = labday::GridRows(lab->Queue());
    const int output = CPrint::Instance().OutputType;
    const QString folder = CPrint::Instance().GetOutputPath();
    ASSERT_EQ(output, kOutputPdf);
    lab->Stop();

    // Nothing is left in memory to show it: the next start reads it.
    static_cast<PrintSettingsValues&>(CPrint::Instance()) = PrintSettingsValues();
    TheQuenvarSettings() = QuenvarSettings();
    ASSERT_TRUE(lab->Start());
    EXPECT_TRUE(labday::WaitFor([&] { return labday::GridRows(lab->Queue()) == rows; }))
            << labday::GridRows(lab->Queue()).join('\n').toStdString();
    EXPECT_EQ(CPrint::Instance().OutputType, output);
    EXPECT_EQ(CPrint::Instance().GetOutputPath(), folder);
    auto& delivery = dynamic_cast<QuenvarDigitalDeliveryFrame&>(*lab->Frame().Screen(ScreenDelivery));
    EXPECT_TRUE(delivery.IsProcessChecked());
    EXPECT_TRUE(delivery.IsAutoAddChecked());
}

} // namespace
