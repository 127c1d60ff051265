#include "bench/BenchClass.h"

#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "imaging/design/Composite.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"

BenchClass SeedBenchClass(sql::Server& c, int jobId, int count, const QString& picturesPath) {
    BenchClass seeded;
    const QByteArray job = QByteArray::number(jobId);
    c.Execute("INSERT INTO Fields (FieldID,JobID,FieldSet,Sequence,Name,Type,Special) VALUES "
              "(1," +
              job + ",3,1,'FirstName',0,2),(2," + job + ",3,2,'LastName',0,3)");
    c.Execute("INSERT INTO Folders (JobID,FolderKey,Name) VALUES (" + job + ",'F1','Class 1')");
    seeded.folder = static_cast<int>(c.LastInsertId());
    const QByteArray folder = QByteArray::number(seeded.folder);
    c.Execute("INSERT INTO Subjects (JobID,FolderID,SubjectKey) SELECT " + job + "," + folder +
              ",CONCAT('K',seq) FROM seq_1_to_" + QByteArray::number(count));
    c.Execute("INSERT INTO SubjectExtras (SubjectID,FieldID,TextValue) SELECT SubjectID,2,CONCAT('Last ',"
              "SubjectID % 97) FROM Subjects WHERE FolderID=" +
              folder);
    c.Execute("INSERT INTO SubjectExtras (SubjectID,FieldID,TextValue) SELECT SubjectID,1,CONCAT('First ',"
              "SubjectID) FROM Subjects WHERE FolderID=" +
              folder);
    c.Execute("INSERT INTO Images (JobID,ImageKey,Type,Number,Path,Filename) SELECT " + job +
              ",CONCAT('IMG',SubjectID),-1,SubjectID,'" + picturesPath.toUtf8() +
              "',CONCAT('IMG_',SubjectID,'.JPG') FROM Subjects WHERE FolderID=" + folder);
    c.Execute("INSERT INTO ImageMatches (ImageID,SubjectID) SELECT i.ImageID,s.SubjectID FROM Images i JOIN Subjects "
              "s ON i.ImageKey=CONCAT('IMG',s.SubjectID) WHERE s.FolderID=" +
              folder);
    c.Execute("INSERT INTO ImagePoses (ImageID,SubjectID,Pose) SELECT m.ImageID,m.SubjectID,'1' FROM ImageMatches m "
              "JOIN Subjects s ON s.SubjectID=m.SubjectID WHERE s.FolderID=" +
              folder);
    auto rows = c.Execute("SELECT SubjectID FROM Subjects WHERE FolderID=" + folder + " ORDER BY SubjectID");
    sql::Value id;
    while (rows->Next() && rows->Get(0, &id))
        seeded.subjects.push_back(id.ToInt());
    return seeded;
}

void SaveBenchDesign(std::int32_t kind, const QString& folder, const QString& name, double width, double height,
                     const std::vector<std::pair<pmvImage::TPmvFrame, std::shared_ptr<pmvImage::IImage>>>& objects) {
    auto design = NewDesignTemplate(kind);
    const auto image = design->GetImage(true);
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsInch;
    size.width = width;
    size.height = height;
    image->setSize(size);
    int n = 0;
    for (const auto& object : objects)
        image->addChild(QStringLiteral("item%1").arg(n++), QString(), object.first, pmvImage::ClipRecord(),
                        object.second);
    design->SaveFileTo(folder + QLatin1Char('/') + name + QStringLiteral(".tpl"));
}
