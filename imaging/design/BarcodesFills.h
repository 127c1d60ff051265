/*
 * Declares three image classes that hold settings for linear barcodes, 2D barcodes and fills,
 * along with the enums for their choices. Getters are inline, while setters are defined elsewhere
 * so that they can validate and notify. Each class also derives from IImageEffects, and its clone,
 * save and load overrides let it take part in document copying and persistence. The two barcode
 * classes additionally keep a drawing message that can be set through a const object.
 */
#pragma once
// Barcodes (linear and 2D) and fills as data: what they show and how.
// Drawing them comes with the renderer.
#include "imaging/design/Effects.h"
#include "imaging/design/Image.h"

#include <QString>
#include <QUuid>

#include <memory>

namespace pmvImage {

// These numbers are written to documents as they are, so existing values must not be renumbered.
// Barcode::setSymbology tests the range from Code39 to Codabar, so a value added after Codabar
// needs that test widened.
enum BarcodeSymbology : int { Code39 = 0, ExtendedCode39 = 1, Code128 = 2, Interleaved2of5 = 3, Codabar = 4 };
enum Barcode2DSymbology : int { QrCode = 0 };
// Saved by number as well, and checked as the range from BarcodeLeft to BarcodeRight.
enum BarcodeAlignment : int { BarcodeLeft = 0, BarcodeCentre = 1, BarcodeRight = 2 };
// COLORREF meaning "draw black".
constexpr std::uint32_t kAutomaticColour = 0xFF000000u;

// A new object is a Code39 barcode with empty text, density 0, the automatic colour and left
// alignment. The setters notify on each accepted call, even when the value is the same as before.
class Barcode : public IImage, public IImageEffects {
public:
    static const QUuid ClassId;     // {305D0CAC-B6B2-11D0-B5D8-A0332E90214F}
    static const QUuid InterfaceId; // {305D0CAD-B6B2-11D0-B5D8-A0332E90214F}
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<Barcode> make() { return std::make_shared<Barcode>(); }

    int symbology() const { return m_symbology; }
    // Takes a BarcodeSymbology value as an int; anything outside the enum is refused with
    // E_INVALIDARG.
    void setSymbology(int symbology);
    // The data the bars encode (also called its text).
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // Characters per inch; 0 fills the frame.
    std::int16_t density() const { return m_density; }
    // Must be 0 or more.
    void setDensity(std::int16_t density);
    std::uint32_t colour() const { return m_colour; }
    void setColour(std::uint32_t colour);
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment);

    // Why the last drawing showed no symbol (the encoder's message, e.g.
    // for a character the symbology cannot encode); empty when it showed
    // one. Kept for the designer; not saved.
    const QString& symbolMessage() const { return m_symbolMessage; }
    // Const so that code holding a const barcode can record its result. It does not call
    // notifyChanged, so recording a message does not count as an edit of the barcode.
    void setSymbolMessage(const QString& message) const { m_symbolMessage = message; }

    std::shared_ptr<IImage> cloneWith(CloneContext& context) const override;
    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader& reader, const FieldList& fields) override;

private:
    // Mutable for the const setter above, and left out of saveFields because it describes a
    // drawing, not the barcode.
    mutable QString m_symbolMessage;
    int m_symbology = Code39;
    QString m_text;
    std::int16_t m_density = 0;
    std::uint32_t m_colour = kAutomaticColour;
    int m_alignment = BarcodeLeft;
};

// Differs from Barcode in having no density or alignment. It has its own symbology enum, in which
// 0 means QrCode, whereas 0 is Code39 for the linear class, so the numbers must not be mixed.
class Barcode2D : public IImage, public IImageEffects {
public:
    static const QUuid ClassId;     // {305D0CAF-B6B2-11D0-B5D8-A0332E90214F}
    static const QUuid InterfaceId; // {305D0CAE-B6B2-11D0-B5D8-A0332E90214F}
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<Barcode2D> make() { return std::make_shared<Barcode2D>(); }

    int symbology() const { return m_symbology; }
    // QrCode is the one value accepted at present; a new enum member also needs the check in the
    // setter extended.
    void setSymbology(int symbology);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    std::uint32_t colour() const { return m_colour; }
    void setColour(std::uint32_t colour);

    // As Barcode::symbolMessage.
    const QString& symbolMessage() const { return m_symbolMessage; }
    void setSymbolMessage(const QString& message) const { m_symbolMessage = message; }

    std::shared_ptr<IImage> cloneWith(CloneContext& context) const override;
    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader& reader, const FieldList& fields) override;

private:
    mutable QString m_symbolMessage;
    int m_symbology = QrCode;
    QString m_text;
    std::uint32_t m_colour = kAutomaticColour;
};

// Saved by number, so the values must stay as they are.
enum FillType : int { FillFlat = 0, FillFountain = 1 };

// A new fill is flat, fully opaque, at angle 0, with both colours automatic. All five values are
// saved whatever the type is, so switching between flat and fountain loses none of them.
class Fill : public IImage, public IImageEffects {
public:
    static const QUuid ClassId;     // {96B489B0-0CE3-42CC-ADEE-BB0F49E5C113}
    static const QUuid InterfaceId; // {96B489B1-0CE3-42CC-ADEE-BB0F49E5C113}
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<Fill> make() { return std::make_shared<Fill>(); }

    int type() const { return m_type; }
    void setType(int type);
    // 0..1.
    double opacity() const { return m_opacity; }
    // Values outside the range are refused, not clamped.
    void setOpacity(double opacity);
    // In turns.
    double angle() const { return m_angle; }
    // A quarter turn is 0.25, not 90; infinity and NaN are refused.
    void setAngle(double angle);
    std::uint32_t colourFrom() const { return m_from; }
    std::uint32_t colourTo() const { return m_to; }
    // The colours can only be set as a pair; to change one, pass the other's current value back.
    void setColours(std::uint32_t from, std::uint32_t to);

    std::shared_ptr<IImage> cloneWith(CloneContext& context) const override;
    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader& reader, const FieldList& fields) override;

private:
    int m_type = FillFlat;
    double m_opacity = 1;
    double m_angle = 0;
    std::uint32_t m_from = kAutomaticColour;
    std::uint32_t m_to = kAutomaticColour;
};

} // namespace pmvImage
