#pragma once
// The designer's dialogs as replaceable runners, one per kind, installed at
// start-up by the layer that owns the widgets. A kind without a runner
// keeps the designer usable: a new object of that kind is inserted at once
// (as a page area always is), editing it does nothing, Cut marks and
// Properties are disabled, and New asks for an order-item or order-header
// template (the frame's own question).
#include "imaging/design/Image.h"

#include <functional>
#include <memory>
#include <optional>

class CDesignEffects;
class CDesignTemplate;
class QWidget;

// The dialogs that edit one object of the design.
enum class ObjectDialogKind : int {
    Text,
    CurvedText,
    Barcode,
    Barcode2D,
    Hole,
    LabeledHole,
    Fill,
    BitmapMask,
    // A maskable object's mask image; the runner sets the new mask on the
    // object after OK.
    ImageMask,
};

struct ObjectDialogRequest {
    QWidget* parent = nullptr;
    // The object the dialog changes: a new object, or the clone of the one
    // being edited; the designer puts it in place only after OK.
    std::shared_ptr<pmvImage::IImage> object;
    // Holes: -1 in a pack layout, 1 in other templates.
    int holeContext = 1;
};

// True when the dialog ended with OK.
using ObjectDialogRunner = std::function<bool(const ObjectDialogRequest&)>;
// The template dialogs: cut marks and properties change the template and
// answer OK; the compound-layout dialog edits a layout file.
using TemplateDialogRunner = std::function<bool(QWidget* parent, CDesignTemplate& design)>;
// The new-template dialog: the chosen template kind, none when cancelled.
using NewTemplateRunner = std::function<std::optional<int>(QWidget* parent)>;

// The effects dialog: edits the set in place and runs onChange after every
// change; true when it ended with OK.
using EffectsDialogRunner =
        std::function<bool(QWidget* parent, CDesignEffects& set, const std::function<void()>& onChange)>;

enum class TemplateDialogKind : int { CutMarks, Properties, CompoundLayout };

class DesignDialogs {
public:
    // The process's runners (main thread).
    static DesignDialogs& Instance();

    // Installs (or, with an empty runner, removes) one runner.
    void SetObjectDialog(ObjectDialogKind kind, ObjectDialogRunner runner);
    void SetTemplateDialog(TemplateDialogKind kind, TemplateDialogRunner runner);
    void SetNewTemplateDialog(NewTemplateRunner runner) { m_newTemplate = std::move(runner); }
    void SetEffectsDialog(EffectsDialogRunner runner) { m_effects = std::move(runner); }

    // Empty when none is installed.
    const ObjectDialogRunner& ObjectDialog(ObjectDialogKind kind) const;
    const TemplateDialogRunner& TemplateDialog(TemplateDialogKind kind) const;
    const NewTemplateRunner& NewTemplateDialog() const { return m_newTemplate; }
    const EffectsDialogRunner& EffectsDialog() const { return m_effects; }

private:
    ObjectDialogRunner m_object[static_cast<int>(ObjectDialogKind::ImageMask) + 1];
    TemplateDialogRunner m_template[static_cast<int>(TemplateDialogKind::CompoundLayout) + 1];
    NewTemplateRunner m_newTemplate;
    EffectsDialogRunner m_effects;
};
