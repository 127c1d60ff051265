/*
 * Pins down the byte layout of variants in an archive and the way the reader refuses bad input.
 * The accepting tests write a Variant to an in-memory archive and compare the bytes with hex text;
 * most then read those bytes back. The refusing tests feed hand-made bytes to the reader, or
 * unsupported types to the writer, and expect one of two exceptions: BadSchema for content that
 * has no valid meaning, EndOfFile for content that stops too early. The array tests also fix the
 * header: type word, element type, number of dimensions, then a lower bound and a count per
 * dimension.
 */
#include "base/archive/Archive.h"

#include "platform/Variant.h"

#include <QByteArray>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The bytes are copied into the result because the archive that holds them ends with this
// function.
QByteArray WrittenVariant(const Variant& value) {
    ArchiveMemory archive;
    archive.WriteVariant(value);
    return QByteArray(reinterpret_cast<const char*>(archive.Data()), static_cast<int>(archive.Length()));
}

// The bytes are taken by value: the archive works on a mutable pointer, and the parameter outlives
// the archive and gives it a buffer of its own.
Variant ReadBack(QByteArray bytes) {
    ArchiveMemory archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    Variant value = archive.ReadVariant();
    // A reader that takes fewer bytes than the writer made would still return a plausible value,
    // so the end position is checked too.
    EXPECT_EQ(archive.Position(), archive.Length()) << "unread bytes";
    return value;
}

// Each element encodes its own indexes as 10 * j + i, so a swapped dimension shows up as a wrong
// value. The first index varies fastest in memory, which gives 0, 1, 10, 11, 20, 21. A bound is
// given here as count, then lower bound.
std::shared_ptr<SafeArray> Array2x3() {
    const SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 0}};
    auto array = SafeArrayCreate(VT_I4, 2, bounds);
    for (std::int32_t j = 0; j < 3; ++j)
        for (std::int32_t i = 0; i < 2; ++i) {
            const std::int32_t index[2] = {i, j};
            const std::int32_t value = 10 * j + i;
            SafeArrayPutElement(array.get(), index, &value);
        }
    return array;
}

} // namespace

// A scalar is a 16-bit type word followed by its value, both little-endian; Empty and Null are the
// type word alone. VT_BOOL true is stored as ffff, not 1. A string has a 32-bit length in bytes,
// not characters, and no terminator: "ab" gives 4 and then two UTF-16 units.
TEST(ArchiveVariant, ScalarLayoutsRoundTrip) {
    CY cy;
    cy.int64 = 0x1122334455667788;
    const struct {
        Variant value;
        const char* hex;
    } cases[] = {
            {Variant(), "0000"},
            {Variant::Null(), "0100"},
            {Variant::FromI2(-2), "0200"
                                  "feff"},
            {Variant::FromBool(true), "0b00"
                                      "ffff"},
            {Variant::FromI4(0x01020304), "0300"
                                          "04030201"},
            {Variant::FromError(E_FAIL), "0a00"
                                         "05400080"},
            {Variant::FromR4(1.0f), "0400"
                                    "0000803f"},
            {Variant::FromR8(1.0), "0500"
                                   "000000000000f03f"},
            {Variant::FromDate(2.5), "0700"
                                     "0000000000000440"},
            {Variant::FromCy(cy), "0600"
                                  "8877665544332211"},
            {Variant::FromUI1(0xAB), "1100"
                                     "ab"},
            {Variant::FromBstr("ab"), "0800"
                                      "04000000"
                                      "61006200"},
            {Variant::FromBstr(""), "0800"
                                    "00000000"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = WrittenVariant(c.value);
        EXPECT_EQ(bytes.toHex(), c.hex);
        const Variant back = ReadBack(bytes);
        EXPECT_EQ(back.vt, c.value.vt) << c.hex;
        // Writing the value again compares the payload of any type in the table without a separate
        // accessor for each.
        EXPECT_EQ(WrittenVariant(back), bytes) << c.hex;
    }
}

TEST(ArchiveVariant, TwoByThreeArrayIsItsMemoryOrder) {
    const QByteArray bytes = WrittenVariant(Variant::FromArray(Array2x3()));
    // The type word is VT_ARRAY (0x2000) with VT_I4 (3), so 0x2003 is stored as 0320. In the
    // archive the lower bound comes before the count, the reverse of the order in SAFEARRAYBOUND.
    QByteArray expected = QByteArray::fromHex("0320"
                                              "0300"
                                              "02000000"
                                              "00000000"
                                              "02000000"
                                              "00000000"
                                              "03000000");
    for (std::int32_t value : {0, 1, 10, 11, 20, 21})
        expected += QByteArray(reinterpret_cast<const char*>(&value), 4);
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    const Variant back = ReadBack(bytes);
    ASSERT_EQ(back.vt, VT_ARRAY | VT_I4);
    SafeArray* array = back.Array();
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->Dims(), 2u);
    // Index {1, 2} is the last element, 10 * 2 + 1 = 21, so it is right only if both dimensions
    // and the whole data block came back.
    const std::int32_t index[2] = {1, 2};
    std::int32_t value = 0;
    SafeArrayGetElement(array, index, &value);
    EXPECT_EQ(value, 21);
    // Reading must leave no lock on the array it hands out.
    EXPECT_EQ(array->LockCount(), 0u);
}

TEST(ArchiveVariant, ArraysByReferenceAndWithoutRawElements) {
    // Lower bounds other than 0 and an array reached by reference.
    auto vector = SafeArrayCreateVector(VT_UI1, -1, 3);
    // With a lower bound of -1 the three elements have indexes -1, 0 and 1, so offset 2 is the
    // element with index 1.
    static_cast<unsigned char*>(vector->Data())[2] = 0x7F;
    // The by-reference variant is given the address of this shared pointer, so the pointer has to
    // stay alive while the variant is used.
    std::shared_ptr<SafeArray> held = vector;
    Variant byRef = Variant::FromByRef(VT_ARRAY | VT_UI1, &held);
    // The by-reference flag 0x4000 stays in the type word (0x6011), while the element type that
    // follows is plain VT_UI1. The array itself is written in full.
    EXPECT_EQ(WrittenVariant(byRef).toHex(), "1160"
                                             "1100"
                                             "01000000"
                                             "ffffffff"
                                             "03000000"
                                             "00007f");

    // Strings in an array are not archived: the array comes back empty.
    auto strings = SafeArrayCreateVector(VT_BSTR, 0, 2);
    const QString text = "lost";
    const std::int32_t first = 0;
    SafeArrayPutElement(strings.get(), &first, &text);
    const QByteArray bytes = WrittenVariant(Variant::FromArray(strings));
    EXPECT_EQ(bytes.toHex(), "0820"
                             "0800"
                             "01000000"
                             "00000000"
                             "02000000");
    const Variant back = ReadBack(bytes);
    // The element starts as "x" so that the test notices if the getter leaves it untouched.
    QString element = "x";
    SafeArrayGetElement(back.Array(), &first, &element);
    EXPECT_EQ(element, QString());
}

// The list is about single values only. VT_I1 and VT_UI4 are refused here although arrays of them
// are archived with their values, and a reference to a number is refused although a reference to
// an array is written.
TEST(ArchiveVariant, TypesWithoutALayoutAreBadSchema) {
    std::int32_t number = 5;
    const Variant refused[] = {
            Variant::FromByRef(VT_I4, &number),
            Variant::FromDecimal(DECIMAL{}),
            Variant::FromI1(1),
            Variant::FromUI4(1),
            Variant::FromI8(1),
            Variant::FromUnknown(nullptr),
    };
    for (const Variant& value : refused) {
        ArchiveMemory archive;
        EXPECT_THROW(archive.WriteVariant(value), Archive::BadSchema) << value.vt;
    }
}

TEST(ArchiveVariant, CorruptOrTruncatedInputThrows) {
    // The flag follows what the reader meets first: a field with an impossible value is BadSchema,
    // while a valid header with too few bytes behind it is EndOfFile. The "short data" case, for
    // instance, announces three VT_I4 elements, 12 bytes, and supplies 8.
    const struct {
        const char* hex;
        bool badSchema; // else end of file
    } cases[] = {
            {"03", false}, // half a type word
            {"0300"
             "0102",
             false}, // short VT_I4
            {"0800"
             "06000000"
             "6100",
             false}, // BSTR shorter than its length
            {"0800"
             "03000000"
             "610062",
             true}, // odd BSTR byte length
            {"0800"
             "ffffffff",
             true},         // negative BSTR length
            {"0e00", true}, // VT_DECIMAL has no layout
            {"0940", true}, // by reference
            {"0320"
             "0300"
             "00000000",
             true}, // no dimensions
            {"0320"
             "0300"
             "01000000"
             "00000000"
             "ffffffff",
             true}, // negative count
            {"0320"
             "0300"
             "01000000"
             "00000000"
             "03000000"
             "0100000002000000",
             false}, // short data
            {"0320"
             "0400"
             "01000000"
             "00000000"
             "01000000"
             "00000000",
             true}, // element type differs from the variant's
            {"0320"
             "0300"
             "02000000"
             "00000000"
             "ffffff7f"
             "00000000"
             "ffffff7f",
             true}, // 2^62 elements
            {"0820"
             "0800"
             "01000000"
             "00000000"
             "ffffff7f",
             true}, // huge array without data
            {"ff2f"
             "ff0f"
             "01000000"
             "00000000"
             "01000000",
             true}, // unknown element type
    };
    for (const auto& c : cases) {
        QByteArray bytes = QByteArray::fromHex(c.hex);
        ArchiveMemory archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // Returning normally is a failure as well, and an exception of another kind leaves the
        // test body and is reported by the framework.
        try {
            archive.ReadVariant();
            ADD_FAILURE() << c.hex << " read";
        } catch (const Archive::BadSchema&) {
            EXPECT_TRUE(c.badSchema) << c.hex;
        } catch (const Archive::EndOfFile&) {
            EXPECT_FALSE(c.badSchema) << c.hex;
        }
    }
}

// A 16-byte array header may claim any count: the reader makes a block only
// as large as the bytes it has read back, or as the cap for the element types
// whose values are not archived.
TEST(ArchiveVariant, HostileCountsAskForNoHugeBlock) {
    // For types marked true the reader expects element data, so a bare header ends in EndOfFile.
    // For the others no data follows, so the end of the input cannot expose a false count and only
    // the cap can.
    const struct {
        VARTYPE type;
        bool archivedValues;
    } cases[] = {
            {VT_I2, true},        {VT_I4, true},       {VT_R4, true},    {VT_R8, true},       {VT_CY, true},
            {VT_DATE, true},      {VT_ERROR, true},    {VT_BOOL, true},  {VT_I1, true},       {VT_UI1, true},
            {VT_UI2, true},       {VT_UI4, true},      {VT_I8, false},   {VT_UI8, false},     {VT_INT, false},
            {VT_UINT, false},     {VT_DECIMAL, false}, {VT_BSTR, false}, {VT_VARIANT, false}, {VT_UNKNOWN, false},
            {VT_DISPATCH, false},
    };
    const auto header = [](VARTYPE type, std::uint32_t count) {
        // The zero fill also supplies the lower bound at offset 8, which is not set below.
        QByteArray bytes(16, '\0');
        qToLittleEndian<std::uint16_t>(VT_ARRAY | type, bytes.data());
        qToLittleEndian<std::uint16_t>(type, bytes.data() + 2);
        qToLittleEndian<std::int32_t>(1, bytes.data() + 4); // one dimension from 0
        qToLittleEndian<std::uint32_t>(count, bytes.data() + 12);
        return bytes;
    };
    for (const auto& c : cases) {
        // Sixteen million elements: a gigabyte of VARIANTs.
        QByteArray hostile = header(c.type, 1u << 24);
        ArchiveMemory archive(hostile.data(), static_cast<std::uint32_t>(hostile.size()));
        if (c.archivedValues) {
            EXPECT_THROW(archive.ReadVariant(), Archive::EndOfFile) << c.type;
        } else {
            EXPECT_THROW(archive.ReadVariant(), Archive::BadSchema) << c.type;
        }
        // Types with archived values have no cap to probe, so the rest of the loop is for the
        // others.
        if (c.archivedValues)
            continue;

        // The cap itself is accepted, one element more is not.
        const auto atCap = static_cast<std::uint32_t>(Archive::MaxBytesWithoutData / SafeArray::ElementSizeOf(c.type));
        const Variant back = ReadBack(header(c.type, atCap));
        ASSERT_EQ(back.vt, VT_ARRAY | c.type);
        EXPECT_EQ(back.Array()->ElementCount(), atCap);
        QByteArray over = header(c.type, atCap + 1);
        ArchiveMemory overArchive(over.data(), static_cast<std::uint32_t>(over.size()));
        EXPECT_THROW(overArchive.ReadVariant(), Archive::BadSchema) << c.type;
    }
}
