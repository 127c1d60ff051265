#pragma once
// The page that opens every batch of the SCR cutter: "Batch <n>" in the
// middle of a strip 3.5 inches high. It belongs to no job; two header pages
// of one batch number are the same page whatever their width.
#include "pages/Page.h"
#include "print/PrintablePage.h"
#include "templates/layouts/CutMarks.h"

#include <QImage>

class CutterHeaderPage : public CPage, public PrintablePage {
public:
    static constexpr double kHeight = 3.5;
    // The resolution its picture is drawn at.
    static constexpr int kDotsPerInch = 300;

    CutterHeaderPage(double widthInches, int batch);

    QByteArray GetHash() override;
    QString GetCaption() override;
    pmvImage::MeasuredSize GetPageSize() override { return m_size; }
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override;
    CCutMarks GetCutMarks() override { return m_cutMarks; }
    ObjectRef GetOwner() override { return {}; }
    bool HasVersions() override { return false; }
    bool IsVersionSelected() override { return false; }
    QString GetImageNumber() override { return {}; }
    QString GetImageTag() override { return {}; }
    QString GetTitle() override { return {}; }
    QString GetCorrections() override { return {}; }
    QString GetTypeText() override { return {}; }
    QString GetTypeDescription() override { return {}; }
    void PrepareAll() override {}
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override {
        return CPage::GetValue(object, field, flags, result, kind);
    }

    // PrintablePage: no job of its own.
    CTheDocument* GetDocument() override { return nullptr; }
    CPage* GetPage() override { return this; }

    int GetBatchNumber() const { return m_batch; }
    // The page's picture at kDotsPerInch.
    const QImage& GetPicture() const { return m_picture; }

private:
    pmvImage::MeasuredSize m_size;
    int m_batch;
    CCutMarks m_cutMarks;
    QImage m_picture;
    std::shared_ptr<pmvImage::IImage> m_image;
};
