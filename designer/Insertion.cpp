/*
 * Creates the designer's objects and edits them through the dialog of their kind. A new object, or
 * the graphic handed in, goes through its dialog first and is added to the page only when that is
 * accepted. An existing object is edited as a clone that replaces it on the page after OK, so a
 * cancelled dialog leaves the page as it was. Where no dialog is installed, insertion goes on
 * without one, while editing does nothing.
 */
#include "designer/Insertion.h"

#include "base/errors/Exception.h"
#include "designer/Clipboard.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "imaging/codecs/Metafile.h"
#include "imaging/design/Text.h"
#include "templates/DesignHeader.h"

#include <QFile>
#include <QFileInfo>

using pmvImage::IImage;

namespace {

pmvImage::TextFormat NewTextFormat() {
    pmvImage::TextFormat format;
    // The mask names the face as the one attribute this format carries.
    format.mask = pmvImage::TextFormat::MaskFace;
    const QString face = QStringLiteral("Times New Roman");
    // Copies the 15 UTF-16 units without a terminating zero; the rest of the array stays as
    // TextFormat initialises it.
    std::copy(face.utf16(), face.utf16() + face.size(), format.face);
    return format;
}

template <class HolderType>
std::shared_ptr<HolderType> FittingHolder() {
    auto holder = HolderType::make();
    // The placement is read, changed and written back, so that its other fields keep the values
    // the holder was made with.
    pmvImage::HolderPlacement placement = holder->placement();
    placement.fitMode = 1;
    holder->setPlacement(placement);
    return holder;
}

// Error messages show the file's name without its folder.
QString NameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

// Keep this list in step with NewDesignObject: InsertNewObject refuses a tool that is missing
// here, even when an object could be made for it.
bool IsInsertionTool(int tool) {
    switch (tool) {
    case ToolGraphic:
    case ToolText:
    case ToolCurvedText:
    case ToolBarcode:
    case ToolBarcode2D:
    case ToolHole:
    case ToolLabeledHole:
    case ToolFill:
    case ToolPageArea:
        return true;
    default:
        return false;
    }
}

int NextTool(int current, int chosen) {
    return chosen == current ? ToolSelection : chosen;
}

std::shared_ptr<IImage> NewDesignObject(int tool) {
    switch (tool) {
    case ToolText: {
        auto text = pmvImage::Text::make();
        text->setFormat(0, -1, NewTextFormat());
        // Only the line spacing differs from the layout the text was made with, hence the read,
        // change and write back.
        pmvImage::TextLayoutSettings layout = text->layout();
        layout.lineSpacing = 0.85;
        text->setLayout(layout);
        return text;
    }
    case ToolCurvedText: {
        auto text = pmvImage::CurvedText::make();
        text->setFormat(0, -1, NewTextFormat());
        return text;
    }
    case ToolBarcode:
        return pmvImage::Barcode::make();
    case ToolBarcode2D:
        return pmvImage::Barcode2D::make();
    case ToolHole:
        return FittingHolder<pmvImage::Holder>();
    case ToolLabeledHole:
        return FittingHolder<pmvImage::LabeledHolder>();
    case ToolFill:
        return pmvImage::Fill::make();
    case ToolPageArea:
        return pmvImage::PageArea::make();
    // The graphic tool ends here as well: its object is made from a file and handed to
    // InsertNewObject.
    default:
        return nullptr;
    }
}

pmvImage::ClipRecord NewObjectPlacement(const IImage& object, const pmvImage::TPmvFrame& frame) {
    // The drawn frame is not lost for a text: InsertNewObject passes it to addChild separately.
    if (dynamic_cast<const pmvImage::Text*>(&object))
        return pmvImage::ClipRecord(); // kind 0 over the default frame
    return FramePlacement(frame);
}

std::optional<ObjectDialogKind> DialogKindOf(const IImage& object) {
    if (dynamic_cast<const pmvImage::BitmapGraphic*>(&object) || dynamic_cast<const pmvImage::VectorGraphic*>(&object))
        return std::nullopt; // a graphic is edited by choosing another file
    if (dynamic_cast<const pmvImage::Text*>(&object))
        return ObjectDialogKind::Text;
    if (dynamic_cast<const pmvImage::CurvedText*>(&object))
        return ObjectDialogKind::CurvedText;
    if (dynamic_cast<const pmvImage::Barcode*>(&object))
        return ObjectDialogKind::Barcode;
    if (dynamic_cast<const pmvImage::Barcode2D*>(&object))
        return ObjectDialogKind::Barcode2D;
    if (dynamic_cast<const pmvImage::LabeledHolder*>(&object))
        return ObjectDialogKind::LabeledHole;
    // The order of these tests is a rule: a labeled hole or page area that is also a Holder has to
    // be settled before the Holder test, or it would get the plain hole's dialog.
    if (dynamic_cast<const pmvImage::PageArea*>(&object))
        return std::nullopt;
    if (dynamic_cast<const pmvImage::Holder*>(&object))
        return ObjectDialogKind::Hole;
    if (dynamic_cast<const pmvImage::Fill*>(&object))
        return ObjectDialogKind::Fill;
    return std::nullopt;
}

bool CanEditObjectAttributes(const IImage& object, int designKind) {
    if (dynamic_cast<const pmvImage::BitmapGraphic*>(&object) || dynamic_cast<const pmvImage::Text*>(&object) ||
        dynamic_cast<const pmvImage::Barcode*>(&object) || dynamic_cast<const pmvImage::Barcode2D*>(&object) ||
        dynamic_cast<const pmvImage::LabeledHolder*>(&object))
        return true;
    // Labeled holes have already been accepted above, so the design kind limits only the other
    // holders.
    if (dynamic_cast<const pmvImage::Holder*>(&object))
        return designKind == DesignKindPackLayout || designKind == DesignKindPackPlate;
    return false;
}

std::shared_ptr<IImage> GraphicFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CMyException(E_FAIL,
                           QStringLiteral("Cannot read the graphic file %1: %2").arg(NameOf(path), file.errorString()));
    // The beginning of the file is enough to tell a WMF or EMF by its content, whatever its
    // extension says. It is refused before a loader sees it.
    const QByteArray head = file.read(4096);
    file.close();
    const auto format = pmvImage::Metafile::detect(head);
    if (format == pmvImage::Metafile::Wmf || format == pmvImage::Metafile::Emf)
        throw CMyException(E_FAIL, QStringLiteral("%1 is a WMF or EMF drawing; use an SVG drawing or a bitmap instead.")
                                           .arg(NameOf(path)));

    auto metafile = pmvImage::Metafile::make();
    const pmvImage::Status vector = metafile->loadFile(path);
    if (vector.isOk()) {
        auto graphic = pmvImage::VectorGraphic::make();
        graphic->setMetafile(std::move(metafile));
        return graphic;
    }
    // A status may be neither ok nor failed. Here that means the file is not a drawing, and it is
    // tried as a picture next; a real failure stops with the loader's own text.
    if (vector.failed())
        throw CMyException(E_FAIL, QStringLiteral("Cannot read the drawing %1: %2").arg(NameOf(path), vector.text()));

    auto bitmap = pmvImage::Dib::make();
    const pmvImage::Status picture = bitmap->loadFile(path, 24);
    if (picture.failed())
        throw CMyException(E_FAIL, QStringLiteral("Cannot read the picture %1: %2").arg(NameOf(path), picture.text()));
    // Neither loader failed and neither recognised the file.
    if (!picture.isOk())
        throw CMyException(
                E_FAIL,
                QStringLiteral("%1 is neither a picture nor a drawing the designer can show.").arg(NameOf(path)));
    auto graphic = pmvImage::BitmapGraphic::make();
    graphic->setBitmap(std::move(bitmap));
    return graphic;
}

std::shared_ptr<IImage> InsertNewObject(pmvImage::Composite& page, int tool, const pmvImage::TPmvFrame& frame,
                                        const InsertionContext& context, std::shared_ptr<IImage> graphic) {
    // Tested before an object is made or a dialog opens, so the user is not asked about something
    // that cannot be placed.
    if (frame.width == 0 || frame.height == 0 || !IsInsertionTool(tool))
        return nullptr;
    // `graphic` is used by the graphic tool alone; when it is null, nothing is inserted.
    std::shared_ptr<IImage> object = tool == ToolGraphic ? std::move(graphic) : NewDesignObject(tool);
    if (!object)
        return nullptr;
    std::optional<ObjectDialogKind> dialog = DialogKindOf(*object);
    // DialogKindOf gives no dialog for graphics, but a bitmap being inserted is offered the mask
    // dialog. A vector graphic goes onto the page without one.
    if (tool == ToolGraphic && dynamic_cast<pmvImage::BitmapGraphic*>(object.get()))
        dialog = ObjectDialogKind::BitmapMask;
    if (dialog) {
        // An empty runner means that no dialog is installed: the object is then added with its
        // initial values.
        if (const ObjectDialogRunner& run = context.dialogs->ObjectDialog(*dialog)) {
            if (!run({context.parent, object, context.packLayout ? -1 : 1}))
                return nullptr;
            // Done after the dialog, so a new hole starts with an empty image value whatever the
            // dialog left there.
            if (tool == ToolHole)
                object->setNamedValue(QStringLiteral("image"), pmvImage::Variant());
            // The flags the graphic dialog sets on an accepted bitmap; the
            // imaging module keeps nothing for them.
            if (auto* bitmapGraphic = dynamic_cast<pmvImage::BitmapGraphic*>(object.get()))
                if (bitmapGraphic->bitmap())
                    bitmapGraphic->bitmap()->setFlags(1, 0);
        }
    }
    // The page is first touched here; every earlier return leaves it unchanged.
    page.addChild(QString(), QString(), frame, NewObjectPlacement(*object, frame), object);
    return object;
}

std::shared_ptr<IImage> EditObject(pmvImage::Composite& page, const std::shared_ptr<IImage>& object,
                                   const InsertionContext& context) {
    // The object must not be null: it is dereferenced without a test.
    const std::optional<ObjectDialogKind> dialog = DialogKindOf(*object);
    if (!dialog)
        return nullptr;
    const ObjectDialogRunner& run = context.dialogs->ObjectDialog(*dialog);
    if (!run)
        return nullptr;
    // The dialog works on the clone, so a cancel or an exception just drops it. After OK the
    // caller has to go on with the returned pointer, because the old object is no longer the
    // page's child.
    auto candidate = object->clone();
    if (!run({context.parent, candidate, context.packLayout ? -1 : 1}))
        return nullptr;
    page.replaceChild(pmvImage::ChildRef(object), candidate);
    return candidate;
}

// This looks at the type alone. A bitmap graphic without a bitmap passes, yet EditObjectMask
// returns null for it unless imageMask is set.
bool CanSetMask(const IImage& object) {
    return dynamic_cast<const pmvImage::BitmapGraphic*>(&object) ||
           dynamic_cast<const pmvImage::IImageMasked*>(&object);
}

std::shared_ptr<IImage> EditObjectMask(pmvImage::Composite& page, const std::shared_ptr<IImage>& object, bool imageMask,
                                       const InsertionContext& context) {
    auto candidate = object->clone();
    std::optional<ObjectDialogKind> dialog;
    // The bitmap mask is tried first. With imageMask set, a bitmap graphic falls through to the
    // second test and is treated like any other masked object.
    if (auto* graphic = dynamic_cast<pmvImage::BitmapGraphic*>(candidate.get()); graphic && !imageMask) {
        if (!graphic->bitmap())
            return nullptr;
        dialog = ObjectDialogKind::BitmapMask;
    } else if (dynamic_cast<pmvImage::IImageMasked*>(candidate.get())) {
        dialog = ObjectDialogKind::ImageMask;
    }
    if (!dialog)
        return nullptr;
    const ObjectDialogRunner& run = context.dialogs->ObjectDialog(*dialog);
    // A missing dialog and a cancelled one end alike: the clone is dropped and the page keeps its
    // object.
    if (!run || !run({context.parent, candidate, context.packLayout ? -1 : 1}))
        return nullptr;
    page.replaceChild(pmvImage::ChildRef(object), candidate);
    return candidate;
}
