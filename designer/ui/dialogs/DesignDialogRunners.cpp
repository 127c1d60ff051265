#include "designer/ui/dialogs/DesignDialogRunners.h"

#include "designer/DesignDialogs.h"
#include "designer/ui/dialogs/DesignEditBarcodeDlg.h"
#include "designer/ui/dialogs/DesignEffectsDlg.h"
#include "designer/ui/dialogs/DesignEditFillDlg.h"
#include "designer/ui/dialogs/DesignEditHolderDlg.h"
#include "designer/ui/dialogs/DesignEditTextDlg.h"
#include "designer/ui/dialogs/DesignNewDlg.h"
#include "designer/ui/dialogs/DesignPropertiesDlg.h"
#include "imaging/BarcodesFills.h"
#include "imaging/Text.h"

namespace {

template <class T>
std::shared_ptr<T> As(const ObjectDialogRequest& request) {
    return std::dynamic_pointer_cast<T>(request.object);
}

// A runner handed an object of another kind answers Cancel: nothing changes.
void InstallObjectDialogs(DesignDialogs& dialogs) {
    dialogs.SetObjectDialog(ObjectDialogKind::Text, [](const ObjectDialogRequest& request) {
        const auto text = As<pmvImage::Text>(request);
        return text && RunEditTextDialog(request.parent, text, nullptr, 0);
    });
    dialogs.SetObjectDialog(ObjectDialogKind::CurvedText, [](const ObjectDialogRequest& request) {
        const auto curved = As<pmvImage::CurvedText>(request);
        return curved && RunEditTextDialog(request.parent, nullptr, curved, 0);
    });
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
        const designer::HoleRestriction restriction =
                request.holeContext == -1 ? designer::HoleAnyFill : designer::HoleImageOnly;
        return request.object && RunEditHolderDialog(request.parent, request.object, restriction);
    });
}

} // namespace

void InstallDesignDialogs() {
    DesignDialogs& dialogs = DesignDialogs::Instance();
    InstallObjectDialogs(dialogs);
    dialogs.SetTemplateDialog(TemplateDialogKind::Properties, &RunPropertiesDialog);
    dialogs.SetNewTemplateDialog(&RunNewTemplateDialog);
    dialogs.SetEffectsDialog([](QWidget* parent, CDesignEffects& set, const std::function<void()>& onChange) {
        return CDesignEffectsDlg::EditEffects(set, parent, onChange);
    });
}
