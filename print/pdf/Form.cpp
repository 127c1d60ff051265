#include "print/pdf/Form.h"

#include "print/pdf/Document.h"

namespace pdf {

Dictionary& TransparencyGroup::GetGroup(Dictionary& group) const {
    group = Dictionary("Group");
    group["S"] = Object::Name("Transparency");
    group["CS"] = Object::Name("DeviceRGB");
    return group;
}

ObjectRef Document::WriteForm(const Form& form) {
    ObjectRef number;
    Guarded([&] {
        const Form::BoundingBox& box = form.GetBoundingBox();
        const Form::Matrix& matrix = form.GetMatrix();
        Dictionary dictionary("XObject");
        dictionary["Subtype"] = Object::Name("Form");
        dictionary["FormType"] = 1;
        dictionary["BBox"] = Array{box.left, box.bottom, box.right, box.top};
        if (!matrix.IsIdentity())
            dictionary["Matrix"] = Array{matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f};
        if (form.IsGroup()) {
            Dictionary group;
            dictionary["Group"] = form.GetGroup(group);
        }
        dictionary["Resources"] = WriteResources(form);
        dictionary[kLength] = form.GetLength();
        // Resources may have written objects: the form takes the next number.
        number = NewObjectNumber();
        WriteStreamObject(number, dictionary, form);
    });
    return number;
}

ObjectRef Document::GetSoftMaskState(ObjectRef maskImage) {
    RequireOpen();
    const auto cached = m_softMaskStates.find(maskImage);
    if (cached != m_softMaskStates.end())
        return cached->second;
    ObjectRef state;
    Guarded([&] {
        TransparencyGroup group(0, 0, Form::BoundingBox{0, 1, 0, 1}, Form::Matrix());
        group.DrawXObject(maskImage, 0, 0, 1, 1, 0);
        const ObjectRef form = WriteForm(group);

        Dictionary mask("Mask");
        mask["S"] = Object::Name("Luminosity");
        mask["G"] = form;
        mask["BC"] = Array{0.0, 0.0, 0.0};
        Dictionary graphicsState("ExtGState");
        graphicsState["SMask"] = mask;
        state = WriteObject(graphicsState);
        m_softMaskStates.emplace(maskImage, state);
    });
    return state;
}

} // namespace pdf
