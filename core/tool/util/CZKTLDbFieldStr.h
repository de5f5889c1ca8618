#pragma once

#include <memory>
#include <string>

#include "core/tool/util/IZKTLDbField.h"

namespace ZKSmartDatabase {

// A narrow (UTF-8) text column value held on the heap; null value "".
class CZKTLDbFieldStr : public IZKTLDbField
{
public:
    explicit CZKTLDbFieldStr(const std::string& value);
    CZKTLDbFieldStr(const CZKTLDbFieldStr& other);
    CZKTLDbFieldStr& operator=(const CZKTLDbFieldStr& other);
    static CZKTLDbFieldStr Null();

    bool IsValid() const override;
    EFieldType GetType() const override;
    std::uint64_t GetSize() const override;
    // The std::string, or null after Destroy.
    void* GetValuePtr() const override;
    void Destroy() override;

private:
    std::unique_ptr<std::string> m_value;
};

}  // namespace ZKSmartDatabase
