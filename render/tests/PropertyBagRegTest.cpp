// The property bag over a section of the program's profile: what each
// variant type is stored as, and what it reads back as.
#include "render/PropertyBagReg.h"
#include "render/tests/SettingsFixture.h"

namespace {

const QString kSection = QStringLiteral("Print\\BmpDump\\{0A1B2C3D-0000-1111-2222-333344445555}");

class PropertyBagRegTest : public SettingsFixture {
protected:
    QVariant Stored(const QString& name) {
        QSettings settings(ProfileFile(), QSettings::IniFormat);
        return settings.value(QStringLiteral("Print/BmpDump/{0A1B2C3D-0000-1111-2222-333344445555}/") + name);
    }
};

Variant typed(VARTYPE vt) {
    Variant v;
    v.vt = vt;
    return v;
}

} // namespace

TEST_F(PropertyBagRegTest, WritesAndReadsBackEachType) {
    struct Case {
        const char* name;
        Variant written;
        QString stored; // the profile's text
        VARTYPE asked;
        Variant read;
    };
    const std::vector<Case> cases = {
            {"negative", Variant::FromI4(-5), QStringLiteral("-5"), VT_I4, Variant::FromI4(-5)},
            {"negative as text", Variant::FromI2(-7), QStringLiteral("-7"), VT_EMPTY, Variant::FromBstr("-7")},
            {"positive", Variant::FromI4(42), QStringLiteral("42"), VT_EMPTY, Variant::FromUI4(42)},
            {"unsigned", Variant::FromUI4(4000000000u), QStringLiteral("4000000000"), VT_UI4,
             Variant::FromUI4(4000000000u)},
            {"dword into a signed type", Variant::FromUI4(0xFFFFFFFBu), QStringLiteral("4294967291"), VT_I4,
             Variant::FromI4(-5)},
            {"true", Variant::FromBool(true), QStringLiteral("1"), VT_BOOL, Variant::FromBool(true)},
            {"false", Variant::FromBool(false), QStringLiteral("0"), VT_BOOL, Variant::FromBool(false)},
            {"text", Variant::FromBstr(QStringLiteral("Glossy, 8x10")), QStringLiteral("Glossy, 8x10"), VT_EMPTY,
             Variant::FromBstr(QStringLiteral("Glossy, 8x10"))},
            {"empty text", Variant::FromBstr(QString()), QString(), VT_BSTR, Variant::FromBstr(QString())},
            {"leading zeros stay text", Variant::FromBstr(QStringLiteral("007")), QStringLiteral("007"), VT_EMPTY,
             Variant::FromBstr(QStringLiteral("007"))},
            {"a number in text asked as a number", Variant::FromBstr(QStringLiteral("12")), QStringLiteral("12"), VT_I2,
             Variant::FromI2(12)},
    };
    {
        pmv::PropertyBagReg bag;
        ASSERT_EQ(bag.OpenKey(kSection, pmv::KEY_SET_VALUE), S_OK);
        for (const Case& c : cases)
            EXPECT_EQ(bag.Write(QString::fromLatin1(c.name), c.written), S_OK) << c.name;
    }
    pmv::PropertyBagReg bag;
    ASSERT_EQ(bag.OpenKey(kSection, pmv::KEY_QUERY_VALUE), S_OK);
    for (const Case& c : cases) {
        EXPECT_EQ(Stored(QString::fromLatin1(c.name)).toString(), c.stored) << c.name;
        Variant value = typed(c.asked);
        EXPECT_EQ(bag.Read(QString::fromLatin1(c.name), value), S_OK) << c.name;
        EXPECT_TRUE(IsSameVariantValue(value, c.read)) << c.name << " read as type " << value.vt;
    }
}

TEST_F(PropertyBagRegTest, RefusalsAndDeletions) {
    pmv::PropertyBagReg closed;
    Variant value = Variant::FromI4(3);
    EXPECT_EQ(closed.Read(QStringLiteral("x"), value), E_INVALIDARG);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(closed.Write(QStringLiteral("x"), Variant::FromI4(1)), E_FAIL);
    EXPECT_EQ(closed.OpenKey(QStringLiteral("Nowhere"), pmv::KEY_QUERY_VALUE), static_cast<HRESULT>(0x80070002u));

    pmv::PropertyBagReg bag;
    ASSERT_EQ(bag.OpenKey(kSection, pmv::KEY_WRITE | pmv::KEY_QUERY_VALUE), S_OK);
    EXPECT_EQ(bag.OpenKey(kSection, pmv::KEY_WRITE), E_UNEXPECTED);
    EXPECT_EQ(bag.Write(QStringLiteral("never written"), Variant()), S_OK);
    EXPECT_EQ(bag.Write(QStringLiteral("real"), Variant::FromR8(1.5)), E_FAIL);
    EXPECT_EQ(bag.Write(QStringLiteral("text"), Variant::FromBstr(QStringLiteral("abc"))), S_OK);
    Variant number = typed(VT_I4);
    EXPECT_EQ(bag.Read(QStringLiteral("text"), number), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bag.Write(QStringLiteral("text"), Variant::Null()), S_OK);
    Variant gone = Variant::FromI4(3);
    EXPECT_EQ(bag.Read(QStringLiteral("text"), gone), E_INVALIDARG);
    EXPECT_EQ(gone.vt, VT_EMPTY);
}
