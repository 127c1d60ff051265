#pragma once
// A property bag over one section of the program's profile, through which
// plug-ins keep their own settings. Each property is one value of the
// section: a number as a DWORD (an unsigned decimal), a text as a text.
//
// The profile is an INI file, which keeps no value types: a value written
// as a number, or a text that is a plain unsigned decimal below 2^32
// without leading zeros, reads back as a number; every other text as text.
// Read converts either to the type the caller asks for.
#include "platform/Variant.h"

#include <QString>

#include <cstdint>
#include <memory>

class ProgramProfile;

namespace pmv {

// Access rights of OpenKey, as the registry numbers them.
enum RegistryAccess : std::uint32_t {
    KEY_QUERY_VALUE = 0x1,
    KEY_SET_VALUE = 0x2,
    KEY_WRITE = 0x20006,
};

class PropertyBagReg {
public:
    PropertyBagReg();
    ~PropertyBagReg();
    PropertyBagReg(const PropertyBagReg&) = delete;
    PropertyBagReg& operator=(const PropertyBagReg&) = delete;

    // Opens a section of the program's profile ("Print\BmpDump\{...}").
    // E_UNEXPECTED when one is open already. A right to write makes a
    // missing section; reading a section that does not exist answers
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
    HRESULT OpenKey(const QString& section, std::uint32_t access);

    // The property into `value`, converted to value's type unless that is
    // VT_EMPTY (a number then comes as VT_UI4, a text as VT_BSTR). A missing
    // property, or no section open, clears value and answers E_INVALIDARG;
    // a conversion's failure is answered as it is; a binary value is E_FAIL.
    HRESULT Read(const QString& name, Variant& value);

    // Stores the property: VT_EMPTY, VT_NULL and VT_VOID delete it (a missing
    // one counts as deleted); signed integers of 0 and more, unsigned ones and
    // VT_BOOL (1 or 0) as numbers, negative ones as decimal text; VT_BSTR as
    // text. Every other type, or no section open, is E_FAIL.
    HRESULT Write(const QString& name, const Variant& value);

private:
    std::unique_ptr<ProgramProfile> m_profile;
    std::uint32_t m_access = 0;
};

} // namespace pmv
