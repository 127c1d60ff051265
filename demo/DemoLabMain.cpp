// quenvar_demo_lab, the demo lab script's helper (demo/lab.sh):
//   quenvar_demo_lab schema DATABASE    makes the job database DATABASE with
//       the program's own schema on the MariaDB server of MYSQL_UNIX_PORT,
//       logged in as the login user through the socket; a database that
//       exists already is refused (exit 3), so nothing someone else made is
//       ever altered.
//   quenvar_demo_lab templates FOLDER   writes the lab's templates into
//       FOLDER: the pack layouts of a 5 x 7 in portrait and a 5 x 7 in sheet
//       of 4 wallets, each hole filled with the subject's picture and the
//       name beneath it, and the class composite's page (10 x 8 in, the
//       class's name beneath its blocks), block (a picture and a name) and
//       board.
#include "base/SystemUtils.h"
#include "base/sql/MySql.h"
#include "document/schema/JobSchema.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/design/Text.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstring>
#include <exception>

namespace {

using namespace pmvImage;

bool DatabaseExists(sql::MySql& connection, const QString& database) {
    auto statement = connection.Prepare("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME=?", 1);
    statement->BindValue(0, sql::Value::FromQString(database));
    return statement->Execute()->GetScalar(true).ToInt() != 0;
}

int MakeSchema(const QString& database, QTextStream& err) {
    if (!sql::InitLibrary()) {
        err << "The MariaDB client library did not start.\n";
        return 1;
    }
    int code = 0;
    try {
        sql::MySql admin;
        QString failure;
        const QString user = GetUserNameText();
        if (!admin.TryConnect(QStringLiteral("localhost"), 0, user, QString(), QString(), &failure)) {
            err << "No connection to the database server: " << failure << '\n';
            code = 1;
        } else if (DatabaseExists(admin, database)) {
            err << "The database " << database << " exists already; it is left as it is.\n";
            code = 3;
        } else {
            admin.Execute("CREATE DATABASE " + admin.QuoteIdentifier(database) +
                          " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
            sql::MySql connection;
            if (!connection.TryConnect(QStringLiteral("localhost"), 0, user, QString(), database, &failure)) {
                err << "No connection to " << database << ": " << failure << '\n';
                code = 1;
            } else {
                sql::CreateJobSchema(connection);
                sql::CreateAuxiliarySchema(connection, database);
                sql::UpgradeJobSchema(connection);
                sql::UpgradeAuxiliarySchema(connection, database);
            }
        }
    } catch (const std::exception& e) {
        err << "The job schema was not made: " << e.what() << '\n';
        code = 1;
    }
    sql::EndLibrary();
    return code;
}

TPmvFrame Inches(double centreX, double centreY, double width, double height) {
    return TPmvFrame::Make(UnitsInch, centreX, centreY, width, height);
}

// A hole showing the subject's picture, cropped to fill it; a pack layout's
// hole shows the bare picture (fill 1), not one framed by a plate layout.
void AddPicture(const std::shared_ptr<Composite>& page, const TPmvFrame& frame, bool packHole) {
    auto holder = Holder::make();
    HolderPlacement placement;
    placement.fitMode = FillFill;
    holder->setPlacement(placement);
    if (packHole)
        holder->setNamedValue(QStringLiteral("fill"), Variant::FromI2(1));
    page->addChild(QString(), QString(), frame, ClipRecord(), holder);
}

void AddName(const std::shared_ptr<Composite>& page, const TPmvFrame& frame) {
    auto text = Text::make();
    TextFormat face;
    face.mask = TextFormat::MaskFace;
    std::memcpy(face.face, u"Liberation Sans", sizeof u"Liberation Sans");
    text->insertFormat(face);
    text->setText(QStringLiteral("@name"));
    TextLayoutSettings layout;
    layout.fitToFrame = true;
    text->setLayout(layout);
    page->addChild(QString(), QString(), frame, ClipRecord(), text);
}

MeasuredSize InchSize(double width, double height) {
    MeasuredSize size;
    size.units = UnitsInch;
    size.width = width;
    size.height = height;
    return size;
}

TPmvFrame Relative(double centreX, double centreY, double width, double height) {
    return TPmvFrame::Make(UnitsRelative, centreX, centreY, width, height);
}

// The class composite's designs: the page with the area its blocks fill,
// one block per subject, and an empty board.
void SaveComposite(const QDir& dir) {
    auto page = NewDesignTemplate(DesignKindCompositePage);
    page->Description = QStringLiteral("Class composite page");
    auto image = page->GetImage(true);
    image->setSize(InchSize(10, 8));
    image->addChild(QStringLiteral("blocks"), QString(), Relative(0.5, 0.45, 0.92, 0.8), ClipRecord(),
                    BlockAreaHolder::make());
    AddName(image, Relative(0.5, 0.93, 0.8, 0.08));
    page->SaveFileTo(dir.filePath(QStringLiteral("ClassPage.pkg")));

    auto block = NewDesignTemplate(DesignKindCompositeBlock);
    block->Description = QStringLiteral("Class composite block");
    image = block->GetImage(true);
    image->setSize(InchSize(1, 1.25));
    AddPicture(image, Relative(0.5, 0.4, 0.9, 0.7), false);
    AddName(image, Relative(0.5, 0.88, 0.95, 0.16));
    block->SaveFileTo(dir.filePath(QStringLiteral("ClassBlock.pkg")));

    auto board = NewDesignTemplate(DesignKindCompositeBoard);
    board->Description = QStringLiteral("Class composite board");
    board->GetImage(true)->setSize(InchSize(2, 1));
    board->SaveFileTo(dir.filePath(QStringLiteral("ClassBoard.pkg")));
}

// A pack layout of 5 x 7 in whose holes are given in inches (centre, size).
void SavePack(const QString& path, const QString& key, const QString& description, const QList<TPmvFrame>& pictures,
              const QList<TPmvFrame>& names) {
    auto design = NewDesignTemplate(DesignKindPackLayout);
    design->Description = description;
    design->Key = key;
    const auto page = design->GetImage(true);
    page->setSize(InchSize(5, 7));
    for (const TPmvFrame& frame : pictures)
        AddPicture(page, frame, true);
    for (const TPmvFrame& frame : names)
        AddName(page, frame);
    design->SaveFileTo(path);
}

int MakeTemplates(const QString& folder, QTextStream& err) {
    if (!QDir().mkpath(folder)) {
        err << "The folder " << folder << " could not be made.\n";
        return 1;
    }
    try {
        const QDir dir(folder);
        SavePack(dir.filePath(QStringLiteral("Portrait5x7.pkg")), QStringLiteral("Portrait5x7"),
                 QStringLiteral("One 5 x 7 in portrait"), {Inches(2.5, 3.3, 4.6, 6.2)}, {Inches(2.5, 6.7, 4, 0.4)});
        QList<TPmvFrame> wallets, names;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column) {
                wallets << Inches(1.25 + 2.5 * column, 1.6 + 3.5 * row, 2.3, 3.0);
                names << Inches(1.25 + 2.5 * column, 3.3 + 3.5 * row, 2.2, 0.25);
            }
        SavePack(dir.filePath(QStringLiteral("Wallets4.pkg")), QStringLiteral("Wallets4"),
                 QStringLiteral("Sheet of 4 wallets"), wallets, names);
        SaveComposite(dir);
    } catch (const std::exception& e) {
        err << "The templates were not written: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("schema"))
        return MakeSchema(arguments[2], err);
    if (arguments.size() == 3 && arguments[1] == QLatin1String("templates"))
        return MakeTemplates(arguments[2], err);
    err << "usage: quenvar_demo_lab schema DATABASE | templates FOLDER\n";
    return 2;
}
