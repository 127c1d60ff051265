#pragma once
// The field sources' seeded job with pictures for pages: images 751 to 759
// with PNG files ("p1.png" ... of 80 x 60 pixels), image 751 with a mask and
// its own background "Own" (on), the background "Sea"; image 760 has no file
// (its bitmap is stored in the job); 761 names a file that does not exist.
#include "document/fields/tests/db/FieldsFixture.h"
#include "pages/tests/TestPage.h"

#include <QImage>

class PagesFixture : public FieldsFixture {
protected:
    PagesFixture() : FieldsFixture(QStringLiteral("pages")) {}

    void SetUp() override {
        FieldsFixture::SetUp();
        const QByteArray folder = m_dir.path().toUtf8();
        for (int i = 1; i <= 9; ++i) {
            QImage image(80, 60, QImage::Format_RGB32);
            image.fill(qRgb(20 * i, 120, 200 - 10 * i));
            ASSERT_TRUE(image.save(m_dir.filePath(QStringLiteral("p%1.png").arg(i))));
            Exec("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,Path,Filename) VALUES (" +
                 QByteArray::number(750 + i) + ",{J},'PIC" + QByteArray::number(i) + "',-1," +
                 QByteArray::number(20 + i) + ",'" + folder + "','p" + QByteArray::number(i) + ".png')");
        }
        Exec("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,Path,Filename) VALUES "
             "(761,{J},'GONE',-1,40,'" +
             folder + "','gone.png')");
        const QString mask =
                backend->ImageResources().AddMask(Picture(80, 60, 200, QImage::Format_Grayscale8), QStringLiteral("m"));
        own = backend->ImageResources().AddBackground(Picture(64, 48, qRgb(250, 250, 0)), QStringLiteral("Own"),
                                                      QString());
        sea = backend->ImageResources().AddBackground(Picture(64, 48, qRgb(90, 160, 230)), QStringLiteral("Sea"),
                                                      QString());
        Exec("UPDATE Images SET MaskOn=1,MaskID=" + mask.toUtf8() + ",BackgroundOn=1,BackgroundID=" + own.toUtf8() +
             " WHERE ImageID=751");
        stored = backend->Images().Edits().AddImage(-1, kAddImageAtEnd,
                                                    NewImageSource{Picture(70, 50, qRgb(9, 9, 9)), {}, {}, {}, {}}, 0,
                                                    ImageAdjustments());
    }

    QString own, sea, stored;
};
