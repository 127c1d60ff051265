#pragma once
// "Effects": the effect set of one object edited in a tree property sheet
// with four pages (drop shadow, outer glow, inner glow, outline; the bevel
// and emboss has none). A page loads its effect when it is first shown and
// writes the whole effect record at every change (a click of "&On", a
// keystroke in an edit, a colour or unit chosen), then the sheet runs its
// change callback, so the caller can show the effects live. OK and Cancel
// change nothing more: the caller restores the object after Cancel.
// Values are whole numbers: per cent, degrees and lengths in the page's
// display unit. Controls carry their dialog ids as names.
#include "controls/edits/SliderButton.h"
#include "controls/sheets/TreePropSheet.h"
#include "designer/objects/DesignEffects.h"
#include "designer/objects/EffectUnits.h"

#include <functional>
#include <vector>

class CColourPicker;
class CDesignEffectsDlg;
class CMenuList;
class QCheckBox;

class CDesignEffectPpg : public QWidget {
    Q_OBJECT
public:
    // The edits' faces: "80%", "+45°", "16".
    class wcSliderButton_Percent : public wcSliderButton {
    public:
        using wcSliderButton::wcSliderButton;
        QString FormatValue(int value) const override;
    };
    class wcSliderButton_Degrees : public wcSliderButton {
    public:
        using wcSliderButton::wcSliderButton;
        QString FormatValue(int value) const override;
    };
    using wcSliderButton_Dimension = wcSliderButton;

    // Loads the effect into the controls (the first time the page shows).
    void Open();
    // Reads the controls into the effect record and tells the sheet.
    void OnChange();
    int DisplayUnit() const { return m_displayUnit; }

protected:
    // One length edit of the page and the field it edits.
    struct Length {
        int id;
        QString label;
        designer::EffectLength range;
        float* field;
    };
    // What a page edits of its effect record; angle only on the drop shadow.
    struct Fields {
        float* opacity;
        float* angle;
        std::uint32_t* colour;
        std::vector<Length> lengths;
    };
    CDesignEffectPpg(CDesignEffectsDlg* sheet, const CDesignEffects& set, CDesignEffects::Effect& effect,
                     const QString& caption, Fields fields);

private:
    void ReadControls();
    void ShowValues();
    void SetRanges(std::int32_t unit);
    void EnableControls();
    void OnUnitsChange();

    CDesignEffectsDlg* m_sheet;
    const CDesignEffects& m_set;
    CDesignEffects::Effect& m_effect;
    Fields m_fields;
    QCheckBox* m_on;
    CMenuList* m_units;
    wcSliderButton* m_opacity;
    wcSliderButton* m_angle = nullptr;
    CColourPicker* m_colour;
    std::vector<wcSliderButton*> m_lengthEdits;
    std::vector<QWidget*> m_controls; // after "&On", in window order
    bool m_loading = false;
    // The page's values and what an emptied edit falls back to.
    bool m_onValue = false;
    int m_opacityValue = 0, m_opacityFallback = 0;
    int m_angleValue = 0, m_angleFallback = 0;
    std::vector<int> m_lengthValues, m_lengthFallbacks;
    std::int32_t m_displayUnit = pmvImage::UnitsRelative;
};

class CDesignEffectDropShadowPpg : public CDesignEffectPpg {
public:
    CDesignEffectDropShadowPpg(CDesignEffectsDlg* sheet, CDesignEffects& set);
};
class CDesignEffectOuterGlowPpg : public CDesignEffectPpg {
public:
    CDesignEffectOuterGlowPpg(CDesignEffectsDlg* sheet, CDesignEffects& set);
};
class CDesignEffectInnerGlowPpg : public CDesignEffectPpg {
public:
    CDesignEffectInnerGlowPpg(CDesignEffectsDlg* sheet, CDesignEffects& set);
};
class CDesignEffectOutlinePpg : public CDesignEffectPpg {
public:
    CDesignEffectOutlinePpg(CDesignEffectsDlg* sheet, CDesignEffects& set);
};

class CDesignEffectsDlg : public CTreePropSheet {
    Q_OBJECT
public:
    CDesignEffectsDlg(CDesignEffects& set, std::function<void()> onChange, QWidget* parent = nullptr);
    CDesignEffectPpg* EffectPage(int index) const { return static_cast<CDesignEffectPpg*>(Page(index)); }
    // Runs the change callback, when there is one.
    void NotifyChange();

    // Builds the sheet, runs it modally; true after OK.
    static bool EditEffects(CDesignEffects& set, QWidget* parent, const std::function<void()>& onChange);

private:
    std::function<void()> m_onChange;
};
