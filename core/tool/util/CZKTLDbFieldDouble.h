#pragma once

#include "core/tool/util/IZKTLDbField.h"

namespace ZKSmartDatabase {

// A double column value; null value 2^64 (a NaN is valid).
class CZKTLDbFieldDouble : public IZKTLDbField
{
public:
    explicit CZKTLDbFieldDouble(double value);
    static CZKTLDbFieldDouble Null();

    bool IsValid() const override;
    EFieldType GetType() const override;
    std::uint64_t GetSize() const override;
    void* GetValuePtr() const override;
    void Destroy() override;

private:
    double m_value;
};

}  // namespace ZKSmartDatabase
