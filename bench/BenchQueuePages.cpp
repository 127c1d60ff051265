#include "bench/BenchQueuePages.h"

#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "document/TheDocument.h"
#include "imaging/design/Holders.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "templates/Designs.h"

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

using namespace pmvImage;

constexpr int kSubjects = 50;
constexpr int kFamilies = 10;
constexpr int kImages = 80; // 1-50 the subjects', 51-60 the families', 61 the folder's

} // namespace

void SaveQueuePagesFiles(const QString& folder) {
    const QDir dir(folder);
    for (int i = 1; i <= kImages; ++i) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(qRgb(10 * (i % 25), 100, 200));
        if (!picture.save(dir.filePath(QStringLiteral("p%1.png").arg(i))))
            throw std::runtime_error("the pictures were not written");
    }
    auto design = NewDesignTemplate(DesignKindPackLayout);
    design->Description = QStringLiteral("Statistics layout");
    const auto image = design->GetImage(true);
    MeasuredSize size;
    size.units = UnitsInch;
    size.width = 8;
    size.height = 10;
    image->setSize(size);
    image->addChild(QString(), QString(), TPmvFrame::Make(UnitsRelative, 0.5, 0.5, 0.8, 0.8), ClipRecord(),
                    Holder::make());
    design->SaveFileTo(dir.filePath(QStringLiteral("Stat.plt")));
}

void SeedQueuePages(sql::Server& c, int jobId, const QString& folderPath, int count) {
    const QByteArray job = QByteArray::number(jobId);
    const QByteArray folder = folderPath.toUtf8();
    const QByteArray pages = QByteArray::number(count);
    const QByteArray kinds = QByteArray::number(kQueuePageKinds);
    c.Execute("INSERT INTO Folders (FolderID,JobID,FolderKey,Name) VALUES (1," + job + ",'F1','Class')");
    c.Execute("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey) SELECT seq," + job +
              ",1,CONCAT('S',seq) FROM seq_1_to_" + QByteArray::number(kSubjects));
    c.Execute("INSERT INTO Families (FamilyID,JobID,FamilyKey,FolderID,Name) SELECT seq," + job +
              ",CONCAT('FAM',seq),1,CONCAT('Family ',seq) FROM seq_1_to_" + QByteArray::number(kFamilies));
    c.Execute("INSERT INTO FamilyMembers (FamilyID,SubjectID) SELECT 1+(seq-1)%" + QByteArray::number(kFamilies) +
              ",seq FROM seq_1_to_" + QByteArray::number(kSubjects));
    c.Execute("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,Path,Filename) SELECT seq," + job +
              ",CONCAT('PIC',seq),-1,seq,'" + folder + "',CONCAT('p',seq,'.png') FROM seq_1_to_" +
              QByteArray::number(kImages));
    c.Execute("INSERT INTO ImageMatches (ImageID,SubjectID,IsPrimary) SELECT seq,seq,1 FROM seq_1_to_" +
              QByteArray::number(kSubjects));
    c.Execute("INSERT INTO ImageMatches (ImageID,FamilyID,IsPrimary) SELECT 50+seq,seq,1 FROM seq_1_to_" +
              QByteArray::number(kFamilies));
    c.Execute("INSERT INTO ImageMatches (ImageID,FolderID,IsPrimary) VALUES (61,1,1)");
    c.Execute("INSERT INTO GroupPages (GroupPageID,GroupPageKey,JobID,Description) VALUES (1,'G1'," + job +
              ",'Class')");
    // Page id p is of kind (p - 1) % 7.
    c.Execute("INSERT INTO PackPages (PackPageID,JobID,Layout) SELECT seq," + job + ",IF((seq-1)%" + kinds +
              " IN (5,6),NULL,'Stat') FROM seq_1_to_" + pages);
    const QByteArray ofKind = " FROM seq_1_to_" + pages + " WHERE (seq-1)%" + kinds + "=";
    const QByteArray subject = "1+seq%" + QByteArray::number(kSubjects);
    const QByteArray image = "62+seq%19";
    c.Execute("INSERT INTO PackPageSubjects (PackPageID,IsDefault,SubjectID) SELECT seq,1," + subject + ofKind + "0");
    c.Execute("INSERT INTO PackPageFamilies (PackPageID,IsDefault,FamilyID) SELECT seq,1,1+seq%" +
              QByteArray::number(kFamilies) + ofKind + "1");
    c.Execute("INSERT INTO PackPageFolders (PackPageID,IsDefault,FolderID) SELECT seq,1,1" + ofKind + "2");
    c.Execute("INSERT INTO PackPageImages (PackPageID,IsDefault,ImageID) SELECT seq,1," + image + ofKind + "3");
    c.Execute("INSERT INTO PackPageSubjects (PackPageID,Sequence,SubjectID) SELECT seq,0," + subject + ofKind + "4");
    c.Execute("INSERT INTO PackPageSubjects (PackPageID,Sequence,SubjectID) SELECT seq,1,1+(seq+1)%" +
              QByteArray::number(kSubjects) + ofKind + "4");
    c.Execute("INSERT INTO PackPageGroups (PackPageID,GroupPageID) SELECT seq,1" + ofKind + "5");
    c.Execute("INSERT INTO PackPageImages (PackPageID,IsDefault,ImageID) SELECT seq,1," + image + ofKind + "6");
    c.Execute("INSERT INTO DigitalPages (PackPageID,Size1,Size2,Status) SELECT seq,-1,-1,1" + ofKind + "6");
    c.Execute("INSERT INTO PrinterPages (PackPageID,CopiesRequired,Status) SELECT seq,1+seq%3,1 FROM seq_1_to_" +
              pages + " WHERE (seq-1)%" + kinds + "<>6");
}

int RunQueuePagesBenchmarks(int argc, char** argv, const char* database, const char* jobKey, int pages,
                            QueuePagesJob& job, const std::function<void(unsigned port)>& prepare) {
    QTemporaryDir files;
    return RunOnBenchServer(
            argc, argv,
            [&](unsigned port) {
                if (!files.isValid())
                    throw std::runtime_error("no temporary folder");
                RegisterTemplateCatalogue();
                QSettings::setDefaultFormat(QSettings::IniFormat);
                QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, files.path());
                SaveQueuePagesFiles(files.path());
                job.connection = MakeBenchDatabase(port, database, true);
                job.job = AddBenchJob(*job.connection, jobKey);
                SeedQueuePages(*job.connection, job.job, files.path(), pages);
                if (prepare)
                    prepare(port);
                CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
                job.document = &document;
                job.backend = InstallBenchJob(document, job.connection, job.job, jobKey);
                CTemplateDesigns::Of(document.GetDesigns())->AddFolders({files.path()});
                if (!document.HasPack(QStringLiteral("Stat")))
                    throw std::runtime_error("the template was not found");
                job.pageIds = job.backend->Queues().FindQueuePages(QString());
                if (job.pageIds.size() != pages)
                    throw std::runtime_error("the queue pages were not found");
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
                document.SetBackend(nullptr);
                job.backend.reset();
                job.document = nullptr;
            },
            [&] {
                job.backend.reset();
                job.connection.reset();
            });
}

long SessionStatements(sql::Server& connection) {
    long count = 0;
    auto rows = connection.Execute("SHOW SESSION STATUS WHERE Variable_name IN ('Com_select','Com_stmt_execute')");
    sql::Value value;
    while (rows->Next())
        if (rows->Get(1, &value))
            count += value.ToInt();
    return count;
}
