#pragma once
// Holders: the places of a design that show an image. A holder may hold
// another holder, so several holders can show one shared placeholder.
// LabeledHolder names its data source ("@folder"); PageArea marks where a
// composite or group page goes; the builder holders mark the blocks of a
// composite page; GroupNameList holds rows of names.
#include "imaging/drawing/AccessEvents.h"
#include "imaging/design/Effects.h"
#include "imaging/design/Image.h"
#include "imaging/persistence/Records.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <vector>

namespace pmvImage {

class Holder : public IImage, public IImageFilterHost, public IImageEffects, public IImageMasked {
public:
    static const QUuid ClassId;     // {305D0C82-B6B2-11D0-B5D8-A0332E90214F}
    static const QUuid InterfaceId; // IImageHolder {305D0C52-B6B2-11D0-B5D8-A0332E90214F}
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<Holder> make() { return std::make_shared<Holder>(); }

    const std::shared_ptr<IImage>& image() const { return m_image; }
    // Null empties the holder; an image that holds this holder is refused
    // with E_INVALIDARG.
    void setImage(std::shared_ptr<IImage> image);

    const HolderPlacement& placement() const { return m_placement; }
    void setPlacement(const HolderPlacement& placement);
    void resetPlacement() override;

    // The listeners of the holder's image access events (its connection
    // point); a copy of the holder starts without listeners.
    AccessEventSource& accessEvents() { return m_accessEvents; }

    std::shared_ptr<IImage> cloneWith(CloneContext& context) const override;
    void collectReferences(std::vector<std::shared_ptr<IImage>>& out) const override;
    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader& reader, const FieldList& fields) override;

protected:
    // Subclasses add their own fields through these.
    virtual void saveOwnFields(DocumentWriter&) const {}
    virtual void loadOwnFields(const FieldList&) {}
    virtual std::vector<std::uint16_t> ownTags() const { return {}; }
    virtual std::shared_ptr<Holder> emptyCopy(const CloneContext& context) const { return context.makeCopy(*this); }
    void watchChildren() override { watch(m_image); }

private:
    std::shared_ptr<IImage> m_image;
    HolderPlacement m_placement;
    AccessEventSource m_accessEvents;
};

// A holder bound to a data source: the label, e.g. "@folder".
class LabeledHolder : public Holder {
public:
    static const QUuid ClassId;     // {28005990-0184-11D4-91FE-0080C8D812CE}
    static const QUuid InterfaceId; // IImageLabeled {28005991-0184-11D4-91FE-0080C8D812CE}
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<LabeledHolder> make() { return std::make_shared<LabeledHolder>(); }

    const QString& label() const { return m_label; }
    void setLabel(const QString& label);
    // The second copy of the label some callers write; stored only.
    const QString& secondLabel() const { return m_secondLabel; }
    void setSecondLabel(const QString& label) { m_secondLabel = label; }

protected:
    void saveOwnFields(DocumentWriter& writer) const override;
    void loadOwnFields(const FieldList& fields) override;
    std::vector<std::uint16_t> ownTags() const override;
    std::shared_ptr<Holder> emptyCopy(const CloneContext& context) const override { return context.makeCopy(*this); }

private:
    QString m_label;
    QString m_secondLabel;
};

enum PageAreaKind : int { PageAreaComposite = 1, PageAreaGroup = 2 };

// Where a composite or group page is placed in a design.
class PageArea : public Holder {
public:
    static const QUuid ClassId;     // {299CE220-F5F2-4EBC-93CB-2485B7C0519C}
    static const QUuid InterfaceId; // IImagePage {299CE221-F5F2-4EBC-93CB-2485B7C0519C}
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<PageArea> make() { return std::make_shared<PageArea>(); }

    int pageKind() const { return m_kind; }
    void setPageKind(int kind);
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

protected:
    void saveOwnFields(DocumentWriter& writer) const override;
    void loadOwnFields(const FieldList& fields) override;
    std::vector<std::uint16_t> ownTags() const override;
    std::shared_ptr<Holder> emptyCopy(const CloneContext& context) const override { return context.makeCopy(*this); }

private:
    int m_kind = PageAreaComposite;
    QString m_name;
};

// The holders a composite page builder lays out. They differ only by kind;
// the spacer is removed before printing.
#define PMV_BUILDER_HOLDER(Name)                                                                                       \
    class Name : public Holder {                                                                                       \
    public:                                                                                                            \
        static const QUuid ClassId;                                                                                    \
        static const QUuid InterfaceId;                                                                                \
        QUuid classId() const override { return ClassId; }                                                             \
        static std::shared_ptr<Name> make() { return std::make_shared<Name>(); }                                       \
                                                                                                                       \
    protected:                                                                                                         \
        std::shared_ptr<Holder> emptyCopy(const CloneContext& context) const override {                                \
            return context.makeCopy(*this);                                                                            \
        }                                                                                                              \
    };
PMV_BUILDER_HOLDER(BlockAreaHolder)
PMV_BUILDER_HOLDER(MainBlockHolder)
PMV_BUILDER_HOLDER(UnfeaturedNamesHolder)
PMV_BUILDER_HOLDER(FeaturedNamesHolder)
PMV_BUILDER_HOLDER(SpacerHolder)
#undef PMV_BUILDER_HOLDER

// Rows of names of a group page; answers both name-list interfaces.
class GroupNameList : public IImage, public IImageEffects {
public:
    static const QUuid ClassId;      // ours
    static const QUuid InterfaceId;  // IGroupNameList {251D3E11-D6B6-11D3-99FB-0080C8BAD7D8}
    static const QUuid Interface2Id; // IGroupNameList2 {3514AEDF-E684-43FE-A736-92ED049F192E}
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<GroupNameList> make() { return std::make_shared<GroupNameList>(); }

    struct Row {
        QString name;
        QStringList names;
        friend bool operator==(const Row& a, const Row& b) { return a.name == b.name && a.names == b.names; }
    };

    void clearRows();
    // The new row's index.
    int addRow(const QString& name);
    // The name's index within the row; E_INVALIDARG when there is no row.
    int addName(int row, const QString& name);
    const std::vector<Row>& rows() const { return m_rows; }

    std::shared_ptr<IImage> cloneWith(CloneContext& context) const override;
    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader& reader, const FieldList& fields) override;

private:
    std::vector<Row> m_rows;
};

} // namespace pmvImage
