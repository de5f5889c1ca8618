/*
 * Declares an integer field that holds its value in the object, so a pointer from GetValuePtr
 * lasts only as long as the field.
 */
#pragma once

#include "core/tool/util/IZKTLDbField.h"

namespace ZKSmartDatabase {

// A 32-bit integer column value; null value -1.
class CZKTLDbFieldInt : public IZKTLDbField
{
public:
    explicit CZKTLDbFieldInt(int value);
    static CZKTLDbFieldInt Null();

    bool IsValid() const override;
    EFieldType GetType() const override;
    std::uint64_t GetSize() const override;
    void* GetValuePtr() const override;
    void Destroy() override;

private:
    int m_value;
};

}  // namespace ZKSmartDatabase
