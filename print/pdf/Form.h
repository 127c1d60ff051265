#pragma once
// Form XObjects: a content with its own bounding box and matrix, optionally
// a transparency group; the soft-mask graphics state draws a mask image in one.
#include "print/pdf/Content.h"

namespace pdf {

class Form : public Content {
public:
    struct BoundingBox {
        double left = 0;
        double right = 0;
        double bottom = 0;
        double top = 0;
    };
    struct Matrix {
        double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
        bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
    };

    virtual bool IsGroup() const { return false; }
    // Fills the group attributes dictionary and returns it.
    virtual Dictionary& GetGroup(Dictionary& group) const { return group; }

    const BoundingBox& GetBoundingBox() const { return m_box; }
    const Matrix& GetMatrix() const { return m_matrix; }

protected:
    Form(double width, double height, const BoundingBox& box, const Matrix& matrix)
        : Content(width, height), m_box(box), m_matrix(matrix) {}

private:
    BoundingBox m_box;
    Matrix m_matrix;
};

class Group : public Form {
protected:
    using Form::Form;
};

// An isolated group in RGB; the soft-mask graphics state draws its mask in one.
class TransparencyGroup : public Group {
public:
    TransparencyGroup(double width, double height, const BoundingBox& box, const Matrix& matrix)
        : Group(width, height, box, matrix) {}

    bool IsGroup() const override { return true; }
    Dictionary& GetGroup(Dictionary& group) const override;
};

} // namespace pdf
