/*
 * Checks the typed value holders that carry database columns: when a value counts as null, what
 * size and type it reports, and who owns its data. The fields are used through a common interface
 * whose GetValuePtr returns an untyped pointer, so the reader must cast it to the type the field
 * really holds. Validity follows from the value held, not from a separate flag.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tool/util/CZKTLDbFieldBlob.h"
#include "core/tool/util/CZKTLDbFieldDouble.h"
#include "core/tool/util/CZKTLDbFieldInt.h"
#include "core/tool/util/CZKTLDbFieldInt64.h"
#include "core/tool/util/CZKTLDbFieldStr.h"

using namespace ZKSmartDatabase;

namespace {

TEST(CZKTLDbField, NullValuesAreSentinelsOfEachType)
{
    struct Case
    {
        const char* name;
        IZKTLDbField* field;
        bool valid;
        IZKTLDbField::EFieldType type;
        std::uint64_t size;
    };
    // An int field has no room for a null beside its values, so -1 is reported as not valid just
    // like Null(), while 0 is an ordinary value.
    CZKTLDbFieldInt intNull = CZKTLDbFieldInt::Null(), intZero(0), intMinusOne(-1);
    CZKTLDbFieldInt64 int64Null = CZKTLDbFieldInt64::Null(), int64Big(std::int64_t(1) << 40);
    // The double 2^64 counts as null. The nearest double below it is 2^64 - 2048, which must stay
    // valid, and so must NaN, which compares unequal to every number.
    CZKTLDbFieldDouble doubleNull = CZKTLDbFieldDouble::Null(), doubleTwoTo64(18446744073709551616.0),
                       doubleNan(std::nan("")), doubleBelow(18446744073709549568.0);
    // Empty text is not told apart from null: both are invalid and have size 0.
    CZKTLDbFieldStr strNull = CZKTLDbFieldStr::Null(), strEmpty(""), strAb("ab");
    CZKTLDbFieldBlob blobNull = CZKTLDbFieldBlob::Null(), blobThree({1, 2, 3});
    const Case cases[] = {
        {"int null", &intNull, false, IZKTLDbField::FIELD_INT, 4},
        {"int 0", &intZero, true, IZKTLDbField::FIELD_INT, 4},
        {"int -1", &intMinusOne, false, IZKTLDbField::FIELD_INT, 4},
        {"int64 null", &int64Null, false, IZKTLDbField::FIELD_INT64, 8},
        {"int64 2^40", &int64Big, true, IZKTLDbField::FIELD_INT64, 8},
        {"double null", &doubleNull, false, IZKTLDbField::FIELD_DOUBLE, 8},
        {"double 2^64", &doubleTwoTo64, false, IZKTLDbField::FIELD_DOUBLE, 8},
        {"double NaN", &doubleNan, true, IZKTLDbField::FIELD_DOUBLE, 8},
        {"double below 2^64", &doubleBelow, true, IZKTLDbField::FIELD_DOUBLE, 8},
        {"str null", &strNull, false, IZKTLDbField::FIELD_STR, 0},
        {"str empty", &strEmpty, false, IZKTLDbField::FIELD_STR, 0},
        {"str ab", &strAb, true, IZKTLDbField::FIELD_STR, 2},
        {"blob null", &blobNull, false, IZKTLDbField::FIELD_BLOB, 0},
        {"blob 3 bytes", &blobThree, true, IZKTLDbField::FIELD_BLOB, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.field->IsValid(), c.valid);
        EXPECT_EQ(c.field->GetType(), c.type);
        EXPECT_EQ(c.field->GetSize(), c.size);
    }
    const auto& bytes = *static_cast<std::vector<unsigned char>*>(blobThree.GetValuePtr());
    EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 2, 3}));
    // 2^40 does not fit in 32 bits, so a value narrowed on the way would fail here.
    EXPECT_EQ(*static_cast<std::int64_t*>(int64Big.GetValuePtr()), std::int64_t(1) << 40);
}

TEST(CZKTLDbField, CopiesOwnTheirTextAndBytes)
{
    CZKTLDbFieldStr original("text");
    CZKTLDbFieldStr copy(original);
    CZKTLDbFieldStr assigned("other");
    assigned = original;
    // Destroying the source shows that the copy constructor and the assignment each made their own
    // text; a shared pointer would leave the copies without it.
    original.Destroy();
    EXPECT_EQ(original.GetValuePtr(), nullptr);
    EXPECT_EQ(*static_cast<std::string*>(copy.GetValuePtr()), "text");
    EXPECT_EQ(*static_cast<std::string*>(assigned.GetValuePtr()), "text");

    CZKTLDbFieldBlob blob({9, 8});
    CZKTLDbFieldBlob blobCopy(blob);
    blob.Destroy();
    EXPECT_EQ(blobCopy.GetSize(), 2u);
}

TEST(CZKTLDbField, ValuePointerWritesTheHeldValue)
{
    CZKTLDbFieldInt number(1);
    *static_cast<int*>(number.GetValuePtr()) = -1;
    // The write went past the field's own methods, yet validity changes, so IsValid has to look at
    // the current value each time.
    EXPECT_FALSE(number.IsValid());
    CZKTLDbFieldStr text("");
    *static_cast<std::string*>(text.GetValuePtr()) = "x";
    EXPECT_TRUE(text.IsValid());
    EXPECT_EQ(text.GetSize(), 1u);
}

}  // namespace
