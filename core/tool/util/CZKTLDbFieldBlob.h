#pragma once

#include <memory>
#include <vector>

#include "core/tool/util/IZKTLDbField.h"

namespace ZKSmartDatabase {

// A byte-vector column value held on the heap; null value: no bytes.
class CZKTLDbFieldBlob : public IZKTLDbField
{
public:
    explicit CZKTLDbFieldBlob(const std::vector<unsigned char>& value);
    CZKTLDbFieldBlob(const CZKTLDbFieldBlob& other);
    CZKTLDbFieldBlob& operator=(const CZKTLDbFieldBlob& other);
    static CZKTLDbFieldBlob Null();

    bool IsValid() const override;
    EFieldType GetType() const override;
    std::uint64_t GetSize() const override;
    // The std::vector<unsigned char>, or null after Destroy.
    void* GetValuePtr() const override;
    void Destroy() override;

private:
    std::unique_ptr<std::vector<unsigned char>> m_value;
};

}  // namespace ZKSmartDatabase
