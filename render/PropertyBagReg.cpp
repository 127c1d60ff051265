#include "render/PropertyBagReg.h"

#include "platform/VariantChange.h"
#include "render/colour/IcmErrors.h"
#include "render/colour/ProgramProfile.h"

#include <QRegularExpression>

namespace pmv {

namespace {

constexpr VARTYPE kVtVoid = 24;

// A value the profile holds as a number, with that number.
bool storedNumber(const QVariant& stored, std::uint32_t& number) {
    switch (stored.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qulonglong value = stored.toULongLong(&ok);
        if (!ok || stored.toLongLong() < 0 || value > 0xFFFFFFFFull)
            return false;
        number = std::uint32_t(value);
        return true;
    }
    case QMetaType::QString: {
        static const QRegularExpression decimal(QStringLiteral("^(0|[1-9][0-9]{0,9})$"));
        const QString text = stored.toString();
        if (!decimal.match(text).hasMatch())
            return false;
        const qulonglong value = text.toULongLong();
        if (value > 0xFFFFFFFFull)
            return false;
        number = std::uint32_t(value);
        return true;
    }
    default:
        return false;
    }
}

bool asksSigned(VARTYPE vt) {
    return vt == VT_I1 || vt == VT_I2 || vt == VT_I4 || vt == VT_I8 || vt == VT_INT;
}

} // namespace

PropertyBagReg::PropertyBagReg() = default;
PropertyBagReg::~PropertyBagReg() = default;

HRESULT PropertyBagReg::OpenKey(const QString& section, std::uint32_t access) {
    if (m_profile)
        return E_UNEXPECTED;
    auto profile = std::make_unique<ProgramProfile>(section);
    if (!(access & KEY_WRITE) && profile->settings().allKeys().isEmpty())
        return kHrFileNotFound;
    m_profile = std::move(profile);
    m_access = access;
    return S_OK;
}

HRESULT PropertyBagReg::Read(const QString& name, Variant& value) {
    if (!m_profile || !m_profile->settings().contains(name)) {
        VariantClear(&value);
        return E_INVALIDARG;
    }
    if (!(m_access & KEY_QUERY_VALUE)) {
        VariantClear(&value);
        return E_ACCESSDENIED;
    }
    const QVariant stored = m_profile->settings().value(name);
    std::uint32_t number = 0;
    Variant read;
    if (storedNumber(stored, number)) {
        read = asksSigned(value.vt) ? Variant::FromI4(std::int32_t(number)) : Variant::FromUI4(number);
    } else if (stored.userType() == QMetaType::QString) {
        read = Variant::FromBstr(stored.toString());
    } else {
        VariantClear(&value);
        return E_FAIL;
    }
    if (value.vt == VT_EMPTY) {
        value = std::move(read);
        return S_OK;
    }
    return VariantChangeType(&value, &read, 0, value.vt);
}

HRESULT PropertyBagReg::Write(const QString& name, const Variant& value) {
    if (!m_profile)
        return E_FAIL;
    if (!(m_access & KEY_SET_VALUE))
        return E_ACCESSDENIED;
    QSettings& settings = m_profile->settings();
    auto storeSigned = [&](std::int64_t number) {
        if (number >= 0)
            settings.setValue(name, quint32(number));
        else
            settings.setValue(name, QString::number(number));
    };
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case kVtVoid:
        settings.remove(name);
        break;
    case VT_I1:
        storeSigned(value.cVal);
        break;
    case VT_I2:
        storeSigned(value.iVal);
        break;
    case VT_I4:
        storeSigned(value.lVal);
        break;
    case VT_INT:
        storeSigned(value.intVal);
        break;
    case VT_UI1:
        settings.setValue(name, quint32(value.bVal));
        break;
    case VT_UI2:
        settings.setValue(name, quint32(value.uiVal));
        break;
    case VT_UI4:
        settings.setValue(name, quint32(value.ulVal));
        break;
    case VT_UINT:
        settings.setValue(name, quint32(value.uintVal));
        break;
    case VT_BOOL:
        settings.setValue(name, quint32(value.boolVal != 0 ? 1 : 0));
        break;
    case VT_BSTR:
        settings.setValue(name, value.bstrVal);
        break;
    default:
        return E_FAIL;
    }
    settings.sync();
    return settings.status() == QSettings::NoError ? S_OK : E_FAIL;
}

} // namespace pmv
