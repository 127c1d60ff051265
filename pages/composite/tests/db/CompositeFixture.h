#pragma once
// The package pages' seeded job (PackFixture) with a class of 12 in folder
// 3B (301): Anna (500) and Tom (501) Miller and the pupils 510 to 519 ("Kid0"
// ... "Kid9"), each with one picture of pose "1" (Anna 757 and Tom 758 with
// files; the pupils 810 to 819 without), and the composite page "Class 3B
// composite" over folder 301 (without 502, who is only linked to it) whose default version names the designs saved
// here:
// - "Page": a composite page of 10 x 8 in with one block area over its
//   upper part, a text below it and cut marks at 2 and 8 in;
// - "Oriented": the same with "Rotated" and "NonRotated" versions, the
//   rotated one holding a main block and an image holder;
// - "Block": a subject block of 1 x 1.25 in with a picture holder;
// - "Board": a board of 2 x 1 in.
// Designs of single tests are made with SaveComposite from a list of items.
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/design/Text.h"
#include "pages/composite/CompositePage.h"
#include "pages/pack/tests/db/PackFixture.h"

#include <QProcess>

// One object of a test design: its kind, its frame and its properties.
struct DesignItem {
    enum Kind { BlockArea, MainBlock, Unfeatured, Featured, Labeled, Picture, Spacer, Words };
    Kind kind;
    pmvImage::TPmvFrame frame;
    std::vector<std::pair<const char*, Variant>> properties;
};

class CompositeFixture : public PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        for (int i = 0; i < 10; ++i) {
            const QByteArray id = QByteArray::number(510 + i);
            Exec("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey) VALUES (" + id + ",{J},301,'K" + id +
                 "')");
            Exec("INSERT INTO SubjectExtras (SubjectID,FieldID,TextValue) VALUES (" + id + ",103,'Kid" +
                 QByteArray::number(i) + "'),(" + id + ",104,'Pupil')");
            Exec("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,Path,Filename) VALUES (" +
                 QByteArray::number(810 + i) + ",{J},'K" + id + "',-1," + QByteArray::number(100 + i) +
                 ",'/photos','k" + id + ".jpg')");
            Match(QString::number(810 + i), QString::fromLatin1(id), QStringLiteral("1"));
        }
        Match(QStringLiteral("757"), QStringLiteral("500"), QStringLiteral("1"));
        Match(QStringLiteral("758"), QStringLiteral("501"), QStringLiteral("1"));

        SaveComposite(DesignKindCompositePage, QStringLiteral("Page"), Inches(10, 8),
                      {{DesignItem::BlockArea, Rel(0.5, 0.4, 0.9, 0.7), {}},
                       {DesignItem::Words, Rel(0.5, 0.9, 0.8, 0.1), {}}},
                      [](CDesignTemplate& design) {
                          CCutMarks marks;
                          marks.marks = {CutMark{2, true, false}, CutMark{8, true, false}};
                          design.SetCutMarks(marks);
                      });
        SaveComposite(DesignKindCompositePage, QStringLiteral("Oriented"), Inches(10, 8),
                      {{DesignItem::BlockArea, Rel(0.5, 0.4, 0.9, 0.7), {}}}, [this](CDesignTemplate& design) {
                          design.SplitVersion(VersionDefault, true);
                          Fill(design.GetVerticalImage(true), Inches(8, 10),
                               {{DesignItem::BlockArea, Rel(0.5, 0.4, 0.9, 0.7), {}}});
                          Fill(design.GetHorizontalImage(true), Inches(10, 8),
                               {{DesignItem::BlockArea, Rel(0.3, 0.5, 0.5, 0.9), {}},
                                {DesignItem::MainBlock, Rel(0.8, 0.5, 0.3, 0.6), {}},
                                {DesignItem::Picture, Rel(0.8, 0.9, 0.1, 0.1), {}}});
                      });
        SaveComposite(DesignKindCompositeBlock, QStringLiteral("Block"), Inches(1, 1.25),
                      {{DesignItem::Picture, Rel(0.5, 0.4, 0.9, 0.7), {}}});
        SaveComposite(DesignKindCompositeBoard, QStringLiteral("Board"), Inches(2, 1), {});
        Scan();

        CompositeObjects objects;
        objects.Folders = QStringList{QStringLiteral("301")};
        // 502 is only linked to the folder.
        objects.ExcludedSubjects = QStringList{QStringLiteral("502")};
        CompositeVersions versions;
        versions.Default.PageLayout = QStringLiteral("Page");
        versions.Default.BlockLayout = QStringLiteral("Block");
        versions.Default.BoardLayout = QStringLiteral("Board");
        composite = backend->Composites().AddCompositePage(
                CompositeDescription{QStringLiteral("Class 3B composite"), QString()}, objects, versions);
    }

public:
    static pmvImage::MeasuredSize Inches(double width, double height) {
        pmvImage::MeasuredSize size;
        size.units = pmvImage::UnitsInch;
        size.width = width;
        size.height = height;
        return size;
    }
    static pmvImage::TPmvFrame Rel(double cx, double cy, double w, double h) {
        return pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, cx, cy, w, h);
    }

protected:
    void Match(const QString& image, const QString& subject, const QString& pose) {
        Exec("INSERT INTO ImageMatches (ImageID,SubjectID) VALUES (" + image.toUtf8() + "," + subject.toUtf8() + ")");
        if (!pose.isEmpty())
            Exec("INSERT INTO ImagePoses (ImageID,SubjectID,Pose) VALUES (" + image.toUtf8() + "," + subject.toUtf8() +
                 ",'" + pose.toUtf8() + "')");
    }

    static void Fill(const std::shared_ptr<pmvImage::Composite>& image, const pmvImage::MeasuredSize& size,
                     const std::vector<DesignItem>& items) {
        image->setSize(size);
        image->removeAll();
        int n = 0;
        for (const DesignItem& item : items) {
            std::shared_ptr<pmvImage::IImage> object;
            switch (item.kind) {
            case DesignItem::BlockArea:
                object = pmvImage::BlockAreaHolder::make();
                break;
            case DesignItem::MainBlock:
                object = pmvImage::MainBlockHolder::make();
                break;
            case DesignItem::Unfeatured:
                object = pmvImage::UnfeaturedNamesHolder::make();
                break;
            case DesignItem::Featured:
                object = pmvImage::FeaturedNamesHolder::make();
                break;
            case DesignItem::Labeled: {
                auto labelled = pmvImage::LabeledHolder::make();
                labelled->setLabel(QStringLiteral("L"));
                object = labelled;
                break;
            }
            case DesignItem::Picture:
                object = pmvImage::Holder::make();
                break;
            case DesignItem::Spacer:
                object = pmvImage::SpacerHolder::make();
                break;
            case DesignItem::Words: {
                auto text = pmvImage::Text::make();
                text->insertFormat(fixtures::faceFormat(u"Liberation Sans"));
                text->setText(QStringLiteral("@name"));
                object = text;
                break;
            }
            }
            for (const auto& property : item.properties)
                object->setNamedValue(QString::fromLatin1(property.first), property.second);
            image->addChild(QStringLiteral("item%1").arg(n++), QString(), item.frame, pmvImage::ClipRecord(), object);
        }
    }

    void SaveComposite(std::int32_t kind, const QString& name, const pmvImage::MeasuredSize& size,
                       const std::vector<DesignItem>& items,
                       const std::function<void(CDesignTemplate&)>& more = nullptr) {
        auto design = NewDesignTemplate(kind);
        design->Description = name + QStringLiteral(" design");
        Fill(design->GetImage(true), size, items);
        if (more)
            more(*design);
        design->SaveFileTo(templates.filePath(name + QStringLiteral(".tpl")));
    }

    // Replaces the default version's settings.
    void SetVersion(const std::function<void(CompositeVersion&)>& change) {
        CompositeVersions versions = backend->Composites().GetCompositeVersions(composite);
        change(versions.Default);
        backend->Composites().SetCompositeVersions(composite, versions);
    }

    std::unique_ptr<CCompositePage> Page(const QString& specialize = QString()) {
        return std::make_unique<CCompositePage>(&document, CompositePageKeys{composite, QString()}, specialize);
    }

    // MD5 of bytes a python script writes from a description of them.
    static QByteArray PythonMd5(const QString& script) {
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"), QStringLiteral("import hashlib,struct\n"
                                                           "def t(s): return s.encode('utf-16-le')\n"
                                                           "def i(v): return struct.pack('<i', v)\n"
                                                           "print(hashlib.md5(%1).hexdigest())")
                                                    .arg(script)});
        EXPECT_TRUE(python.waitForFinished(30000));
        return python.readAllStandardOutput().trimmed();
    }

    QString composite;
};
