#pragma once
// CDesign: a print design as the catalogue and the designer see it: a
// template of one kind with its versions and cut marks, or a layout made of
// other layouts (compound layouts and multi-layouts).
#include "imaging/design/Composite.h"
#include "templates/layouts/CutMarks.h"
#include "templates/layouts/LayoutChoice.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The purposes a template's versions serve.
enum DesignVersion : int {
    VersionDefault = 0,
    VersionPreview = 1,
    VersionCustomer = 2,
    VersionCustomize = 3,
};
constexpr int kVersionCount = 4;

// A design's page: a composite image of the imaging module.
using DesignImage = std::shared_ptr<pmvImage::Composite>;

class CDesign {
public:
    virtual ~CDesign();

    // The kind answers: fixed per kind of template.
    virtual std::int32_t GetKind() const = 0;
    // Nonzero: the designer offers no barcode tools.
    virtual int ExcludesBarcodes() const = 0;
    virtual int FormFlagA() const = 0;
    virtual bool FormFlagB() const = 0;
    // The designer's cut-marks command is enabled.
    virtual bool HasCutMarks() const = 0;
    // The designer's image-hole tool is enabled.
    virtual bool AllowsImageHoles() const { return true; }
    // The designer may split a version into horizontal and vertical images.
    virtual bool AllowsOrientationVersions() const { return false; }
    // Applying a page size to an oriented Default version resizes both images.
    virtual bool ResizesBothOrientations() const { return false; }
    virtual bool AllowsPreviewVersion() const { return false; }
    virtual bool AllowsCustomerVersion() const { return false; }
    virtual bool AllowsCustomizeVersion() const { return false; }
    virtual bool FormFlagD() const { return false; }
    virtual bool IsMultiLayout() const { return false; }

    virtual bool IsVersionOriented(int purpose) const;
    virtual bool IsOriented() const { return false; }
    // The Default version's page; editable asks for an object the caller
    // may change.
    virtual DesignImage GetImage(bool editable) = 0;
    virtual DesignImage GetVersionImage(int purpose, bool editable);
    virtual DesignImage GetDefaultImage(bool editable);
    virtual DesignImage GetHorizontalVersionImage(int purpose, bool editable);
    // A design that is not a template has no orientation images: ComError(E_FAIL).
    virtual DesignImage GetHorizontalImage(bool editable);
    virtual DesignImage GetVerticalVersionImage(int purpose, bool editable);
    virtual DesignImage GetVerticalImage(bool editable);
    virtual bool HasVersion(int purpose) const { return purpose == VersionDefault; }

    virtual void SplitVersion(int /*purpose*/, bool /*swap*/) {}
    virtual void JoinVersionFromHorizontal(int /*purpose*/) {}
    virtual void JoinVersionFromVertical(int /*purpose*/) {}
    virtual void AddPreviewVersion() {}
    virtual void RemovePreviewVersion() {}
    virtual void AddCustomerVersion() {}
    virtual void RemoveCustomerVersion() {}
    virtual void AddCustomizeVersion() {}
    virtual void RemoveCustomizeVersion() {}

    virtual const CCutMarks& GetCutMarks() = 0;
    virtual std::array<std::int32_t, 4> GetZeroRect() const { return {}; }
    // The paths of a compound layout's members; empty for other designs.
    virtual QStringList GetMemberNames() const { return {}; }
    virtual QStringList GetEmptyList() const { return {}; }
    // The member of a multi-layout that fits the images; empty for others.
    virtual LayoutChoice ChooseLayout(const std::vector<ImageSize>& images, ImageSize main);
};
