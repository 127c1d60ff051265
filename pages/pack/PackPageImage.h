#pragma once
// CPackPageImage: the package page of one job image. Its holders show the
// plate layout filled with the image (or the image itself), the bare image
// ("fill" 1), the image framed by a template the holder names ("fill" 2,
// "item"), and the named holder "folder" the folder's own image. Texts come
// from the image, its folder, its extra values, the pack, order and job.
#include "pages/pack/PackPage.h"

class CFolderInfoSource;
class CImageInfoSource;

class CPackPageImage : public CPackPage_ {
public:
    CPackPageImage(CTheDocument* document, const QString& imageKey, const QString& backgroundKey,
                   const ObjectRef& owner, const PackPose& pose, const CPacks::PackRecord& pack,
                   const CPacks::PlateLayoutRecord& plate, int purpose);
    CPackPageImage(CTheDocument* document, const QString& imageKey, const ObjectRef& owner, const PackPose& pose,
                   const CPacks::PackRecord& pack, const CPacks::PlateLayoutRecord& plate, int purpose);
    CPackPageImage(CTheDocument* document, const QString& queuePageId, int purpose);
    CPackPageImage(CTheDocument* document, std::shared_ptr<const QueuePageRecord> record, int purpose);
    ~CPackPageImage() override;

    QByteArray GetHash() override;
    ObjectRef GetOwner() override;
    ObjectRef GetSubject() override { return {ObjectKindImage, m_imageKey}; }
    QString GetCaption() override;

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;
    bool GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field, int flags,
                        VARIANT& result, int kind) override;

private:
    void FindKeys() override;
    ImageRef FillImageHolder(BuildContext& context, const HolderProperties& properties, int flags);
    ImageRef FramedByItem(BuildContext& context, const HolderProperties& properties, const QString& viewName,
                          int flags);

    std::unique_ptr<CImageInfoSource> m_imageSource;
    std::unique_ptr<CFolderInfoSource> m_folderSource;
};
