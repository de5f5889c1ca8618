#pragma once

#include <cstdint>

#include "core/tool/util/IZKTLDbField.h"

namespace ZKSmartDatabase {

// A 64-bit integer column value, for columns whose numbers do not fit 32 bits;
// null value -1.
class CZKTLDbFieldInt64 : public IZKTLDbField
{
public:
    explicit CZKTLDbFieldInt64(std::int64_t value);
    static CZKTLDbFieldInt64 Null();

    bool IsValid() const override;
    EFieldType GetType() const override;
    std::uint64_t GetSize() const override;
    void* GetValuePtr() const override;
    void Destroy() override;

private:
    std::int64_t m_value;
};

}  // namespace ZKSmartDatabase
