#pragma once
// CPosePackPage: what the family and folder package pages share. Their image
// holders choose pictures by the holder's properties: "poses" (a TAB list of
// pose preferences; the first the object has and whose picture exists wins),
// "views" (a TAB list of view names), "no-background", "fill" (what the hole
// shows: the plate layout filled with the picture, the bare picture, the
// picture framed by a named template, the object's own picture) and "item"
// (the framing template of fill 2). A holder with any of the first three is
// steered and gets its own picture, cached under its holder key; named
// holders show a template of that name filled for the page. Each pose is
// resolved once per page and object kind, even when it found nothing.
//
// The page kinds say which object a fill's poses belong to, how a pose and
// the object's own fills resolve, which named holders they fill themselves
// and which field sources answer their texts.
#include "pages/pack/PackPage.h"

#include <functional>
#include <memory>
#include <optional>

class CPosePackPage : public CPackPage_ {
public:
    // The fixed pose texts: the page's current picture, and the home
    // folder's picture (family pages).
    static const QString kCurrentPose;
    static const QString kFolderPose;

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;
    bool GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field, int flags,
                        VARIANT& result, int kind) override;

protected:
    using CPackPage_::CPackPage_;

    // The object kind (ObjectKind) whose poses a holder of the fill lists.
    virtual int PoseObjectKind(int fill) const = 0;
    // The picture of a pose of the object kind; empty for none.
    virtual QString ResolvePose(int objectKind, const QString& pose) = 0;
    // Fills that show the object's own picture: true with the picture key
    // (possibly empty) for such a fill.
    virtual bool ObjectFillImage(int fill, const QString& holderPose, bool hasPoses, QString& imageKey) = 0;
    // Named holders the page fills itself: true with the picture key
    // (possibly empty) for such a name.
    virtual bool NamedHolderImage(const QString& field, QString& imageKey) = 0;
    // The page kind's own field sources (the object's source of the current
    // picture, a labelled object): an answer, or none to go on.
    virtual std::optional<bool> AskObjectSources(const QString* object, const QString& field, int flags,
                                                 VARIANT& result, int kind) = 0;
    // Whether a steered holder on a page with a plate layout is framed by
    // the plate whatever its fill (family and folder pages).
    virtual bool PlateFramesSteeredHolders() const { return true; }
    // The background of the pictures of the page's own named holders.
    virtual QString NamedHolderBackground() const { return QString(); }
    // Whether "fill" is read once more as a 16-bit integer before the
    // answer (its failure is an error of that page kind).
    virtual bool ReadsFillAsShort() const { return false; }
    // The poses by object kind, as the page digests feed them.
    void HashPoses(Md5Context& context);
    // The poses the holders choose among, by object kind (ObjectKind),
    // found on first use: pages that only answer their texts never ask.
    std::map<int, PoseSet>& Poses();
    virtual std::map<int, PoseSet> FindPoses() = 0;

    // How a page kind finds the one object a label names (a family by its
    // label, a subject by its relationship) and reads it.
    struct LabelledObjects {
        std::function<IdList(const QString& label)> find;
        // A field source of the object.
        std::function<std::unique_ptr<CInfoSource>(const QString& id)> source;
        std::function<QString(const QString& id)> primaryImage;
    };
    // The answer of the one object the label names (the object name, else
    // the field): a text from its field source; for a holder asking for its
    // "image" (or for the label alone) its primary picture in the page's
    // view. None when not exactly one object carries the label.
    std::optional<bool> AskLabelled(const QString* object, const QString& field, int flags, VARIANT& result, int kind,
                                    const LabelledObjects& labelled);

    // The images chosen for each pose, per object kind.
    std::map<int, std::map<QString, QString, ObjectIdCompare>> m_chosen;

private:
    bool FillNamedHolder(BuildContext& context, const QString* object, const QString& field, int flags, VARIANT& result,
                         bool final);
    ImageRef FillImageHolder(BuildContext& context, const HolderProperties& properties, bool final);
    ImageRef FramedHolder(BuildContext& context, const HolderProperties& properties, int fill, const QString& holderKey,
                          const QString& holderPose, int objectKind, const QString& viewName, bool plateFraming,
                          bool final);
    // Gives a template filled for the holder in the slot a key of its own.
    void SetEmbeddedKey(const BuildContext& context, pmvImage::IImage& image, const QString& slot);
    // A template of the plates' catalogue by its name, else by the name
    // with its fields expanded; empty when neither is known.
    QString ResolveTemplateName(const QString& name);
};
