#pragma once
// Placing new objects on the edited page and editing one on a copy: the
// insertion tools, the objects they create (initialised as the designer
// does before the kind's dialog), their placements, graphics made from
// files, and the dialog that belongs to each kind (DesignDialogs).
#include "designer/DesignDialogs.h"
#include "imaging/design/Composite.h"

#include <QString>

// The canvas's insertion tools; other codes create nothing.
enum DesignTool : int {
    ToolSelection = 0,
    ToolGraphic = 1,
    ToolText = 2,
    ToolCurvedText = 3,
    ToolBarcode = 4,
    ToolBarcode2D = 5,
    ToolHole = 6,
    ToolLabeledHole = 8,
    ToolFill = 17,
    ToolPageArea = 18,
};

bool IsInsertionTool(int tool);
// The tool after choosing `chosen`: choosing the current tool again, or 0,
// returns to selecting.
int NextTool(int current, int chosen);

// A new object of the tool's kind: texts with the face "Times New Roman"
// (and a text's line spacing 0.85), holes and labeled holes filling by fit.
// Null for the graphic tool and codes that are not tools.
std::shared_ptr<pmvImage::IImage> NewDesignObject(int tool);
// The placement a new object gets: kind 0 over the default frame for a
// text, kind 1 over its frame for every other object.
pmvImage::ClipRecord NewObjectPlacement(const pmvImage::IImage& object, const pmvImage::TPmvFrame& frame);

// The dialog that edits the object's kind; none for page areas, graphics
// and unknown objects. A labeled hole is asked before a plain one.
std::optional<ObjectDialogKind> DialogKindOf(const pmvImage::IImage& object);

// Whether "Object attributes" may edit the object in a template of that
// kind: a bitmap graphic, text, barcode, 2D barcode or labeled hole always,
// another hole only in a pack layout or pack plate, nothing else.
bool CanEditObjectAttributes(const pmvImage::IImage& object, int designKind);

// A graphic from a file: an SVG drawing becomes a vector graphic, a bitmap
// a bitmap graphic. Throws CMyException naming the file when it cannot be
// read, is a WMF or EMF drawing (not shown on this platform), or is
// neither kind.
std::shared_ptr<pmvImage::IImage> GraphicFromFile(const QString& path);

struct InsertionContext {
    QWidget* parent = nullptr;
    bool packLayout = false;
    const DesignDialogs* dialogs = &DesignDialogs::Instance();
};

// Creates the tool's object, runs its dialog when one is installed, and on
// OK (or without a dialog) adds it on top of the page with an empty key
// and name. The graphic tool takes `graphic` as its object. Null when
// nothing was inserted (an empty frame, a cancelled dialog, not a tool).
std::shared_ptr<pmvImage::IImage> InsertNewObject(pmvImage::Composite& page, int tool, const pmvImage::TPmvFrame& frame,
                                                  const InsertionContext& context,
                                                  std::shared_ptr<pmvImage::IImage> graphic = nullptr);

// Edits the object on a clone: when its dialog ends with OK the clone takes
// the object's place and is returned; null when nothing changed.
std::shared_ptr<pmvImage::IImage> EditObject(pmvImage::Composite& page, const std::shared_ptr<pmvImage::IImage>& object,
                                             const InsertionContext& context);

// Whether Set Mask applies: a bitmap graphic or a maskable object.
bool CanSetMask(const pmvImage::IImage& object);
// Edits the object's mask on a clone: a bitmap graphic's bitmap in the
// bitmap mask dialog (nothing without a bitmap), a maskable object's mask
// image (a bitmap graphic's too when imageMask is set) in the image mask
// dialog. After OK the clone takes the object's place and is returned;
// null when nothing changed.
std::shared_ptr<pmvImage::IImage> EditObjectMask(pmvImage::Composite& page,
                                                 const std::shared_ptr<pmvImage::IImage>& object, bool imageMask,
                                                 const InsertionContext& context);
