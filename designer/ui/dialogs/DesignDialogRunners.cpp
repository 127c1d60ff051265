/*
 * Connects the designer's dialog registry to the functions that run the dialogs.
 * InstallDesignDialogs fills the shared DesignDialogs instance; afterwards each request reaches
 * one of the callbacks stored there. An object callback first casts the request's object to the
 * kind its dialog edits, then runs the dialog and returns whether it was accepted. Template,
 * new-template and effects dialogs are registered directly or through small adapters where the
 * signatures differ.
 */
#include "designer/ui/dialogs/DesignDialogRunners.h"

#include "designer/DesignDialogs.h"
#include "designer/ui/dialogs/BitmapMaskDlg.h"
#include "designer/ui/dialogs/DesignCompoundLayoutsDlg.h"
#include "designer/ui/dialogs/DesignCutMarksDlg.h"
#include "designer/ui/dialogs/DesignEditAttributeDlg.h"
#include "designer/ui/dialogs/DesignEditBarcodeDlg.h"
#include "designer/ui/dialogs/DesignEffectsDlg.h"
#include "designer/ui/dialogs/DesignEditFillDlg.h"
#include "designer/ui/dialogs/DesignEditHolderDlg.h"
#include "designer/ui/dialogs/DesignEditTextDlg.h"
#include "designer/ui/dialogs/DesignNewDlg.h"
#include "designer/ui/dialogs/DesignPropertiesDlg.h"
#include "designer/ui/dialogs/ImageMaskDlg.h"
#include "base/ui/ModalDialog.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Text.h"

namespace {

// Gives a shared pointer to the object as a T, or null when the object is missing or of another
// kind. The result shares ownership, so the object lives as long as the dialog holds it.
template <class T>
std::shared_ptr<T> As(const ObjectDialogRequest& request) {
    return std::dynamic_pointer_cast<T>(request.object);
}

// A runner handed an object of another kind answers Cancel: nothing changes.
void InstallObjectDialogs(DesignDialogs& dialogs) {
    // Plain and curved text share one dialog function; the argument that is not null tells it
    // which of the two to edit. The && stops before the call when the cast failed.
    dialogs.SetObjectDialog(ObjectDialogKind::Text, [](const ObjectDialogRequest& request) {
        const auto text = As<pmvImage::Text>(request);
        return text && RunEditTextDialog(request.parent, text, nullptr, 0);
    });
    dialogs.SetObjectDialog(ObjectDialogKind::CurvedText, [](const ObjectDialogRequest& request) {
        const auto curved = As<pmvImage::CurvedText>(request);
        return curved && RunEditTextDialog(request.parent, nullptr, curved, 0);
    });
    // Linear and 2D barcodes also share one dialog, with the linear barcode in the first place and
    // the 2D one in the second.
    dialogs.SetObjectDialog(ObjectDialogKind::Barcode, [](const ObjectDialogRequest& request) {
        const auto barcode = As<pmvImage::Barcode>(request);
        return barcode && RunEditBarcodeDialog(request.parent, barcode, nullptr);
    });
    dialogs.SetObjectDialog(ObjectDialogKind::Barcode2D, [](const ObjectDialogRequest& request) {
        const auto barcode = As<pmvImage::Barcode2D>(request);
        return barcode && RunEditBarcodeDialog(request.parent, nullptr, barcode);
    });
    dialogs.SetObjectDialog(ObjectDialogKind::Fill, [](const ObjectDialogRequest& request) {
        const auto fill = As<pmvImage::Fill>(request);
        return fill && RunEditFillDialog(request.parent, fill);
    });
    // A pack layout's hole may take any fill; elsewhere only an image.
    dialogs.SetObjectDialog(ObjectDialogKind::Hole, [](const ObjectDialogRequest& request) {
        // A holeContext of -1 allows any fill; every other value, such as 0 or 3, restricts the
        // hole to an image.
        const designer::HoleRestriction restriction =
                request.holeContext == -1 ? designer::HoleAnyFill : designer::HoleImageOnly;
        // The holder dialog takes the object uncast, so this callback checks for null and not for
        // the kind.
        return request.object && RunEditHolderDialog(request.parent, request.object, restriction);
    });
    dialogs.SetObjectDialog(ObjectDialogKind::LabeledHole, [](const ObjectDialogRequest& request) {
        const auto holder = As<pmvImage::LabeledHolder>(request);
        return holder && RunEditAttributeDialog(request.parent, holder);
    });
    // The dialog changes the graphic's own bitmap (a clone's, when editing).
    dialogs.SetObjectDialog(ObjectDialogKind::BitmapMask, [](const ObjectDialogRequest& request) {
        const auto graphic = As<pmvImage::BitmapGraphic>(request);
        return graphic && RunBitmapMaskDialog(request.parent, graphic->bitmap());
    });
    dialogs.SetObjectDialog(ObjectDialogKind::ImageMask, [](const ObjectDialogRequest& request) {
        // IImageMasked is an interface that different object kinds may implement, so the cast asks
        // for the ability and not for a class. The raw pointer stays valid because request.object
        // keeps the object alive; a null object gives null here too.
        auto* masked = dynamic_cast<pmvImage::IImageMasked*>(request.object.get());
        if (!masked)
            return false;
        CImageMaskDlg dialog(masked->mask(), request.parent);
        // The mask is edited inside the dialog and set on the object after OK, so Cancel leaves
        // the old mask in place.
        if (RunModalDialog(dialog) != QDialog::Accepted)
            return false;
        masked->setMask(dialog.Mask()); // null removes the mask
        return true;
    });
}

} // namespace

void InstallDesignDialogs() {
    DesignDialogs& dialogs = DesignDialogs::Instance();
    InstallObjectDialogs(dialogs);
    dialogs.SetTemplateDialog(TemplateDialogKind::Properties, &RunPropertiesDialog);
    dialogs.SetTemplateDialog(TemplateDialogKind::CutMarks, &RunCutMarksDialog);
    // Compound layouts are files of their own, so the template is not used. The dialog function
    // returns nothing, and the callback answers true however the dialog was closed.
    dialogs.SetTemplateDialog(TemplateDialogKind::CompoundLayout, [](QWidget* parent, CDesignTemplate&) {
        RunCompoundLayoutsDialog(parent);
        return true;
    });
    dialogs.SetNewTemplateDialog(&RunNewTemplateDialog);
    // EditEffects takes the effects set before the parent, so the adapter swaps the two and passes
    // onChange through.
    dialogs.SetEffectsDialog([](QWidget* parent, CDesignEffects& set, const std::function<void()>& onChange) {
        return CDesignEffectsDlg::EditEffects(set, parent, onChange);
    });
}
