#pragma once

#include <cstdint>

namespace ZKSmartDatabase {

// The value of one column of the current row of a table (CZKTLDbTable).
//
// Each value type has a null value, a sentinel rather than SQL NULL: the table
// writes it to the database as the plain number, text or bytes it holds, and
// never turns what it reads back into a null value.
class IZKTLDbField
{
public:
    enum EFieldType
    {
        FIELD_INT = 0,
        FIELD_DOUBLE = 1,
        FIELD_STR = 2,
        FIELD_BLOB = 3,
        FIELD_INT64 = 4,
    };

    // The value is not the null value of its type.
    virtual bool IsValid() const = 0;
    virtual EFieldType GetType() const = 0;
    // Size of the held value in bytes.
    virtual std::uint64_t GetSize() const = 0;
    // The held int, int64_t, double, std::string or std::vector<unsigned char>,
    // by GetType; the table reads and writes the value through it.
    virtual void* GetValuePtr() const = 0;
    // Frees a value held on the heap; the object is then only destroyed.
    virtual void Destroy() = 0;
    virtual ~IZKTLDbField() = default;

protected:
    IZKTLDbField() = default;
    IZKTLDbField(const IZKTLDbField&) = default;
    IZKTLDbField& operator=(const IZKTLDbField&) = default;
};

}  // namespace ZKSmartDatabase
