/*
 * Holds one text column value on the heap and copies it along with the field; after Destroy the
 * size is 0 and the value pointer is null.
 */
#include "core/tool/util/CZKTLDbFieldStr.h"

namespace ZKSmartDatabase {

CZKTLDbFieldStr::CZKTLDbFieldStr(const std::string& value) : m_value(std::make_unique<std::string>(value)) {}

CZKTLDbFieldStr::CZKTLDbFieldStr(const CZKTLDbFieldStr& other)
    : IZKTLDbField(other), m_value(other.m_value ? std::make_unique<std::string>(*other.m_value) : nullptr)
{
}

CZKTLDbFieldStr& CZKTLDbFieldStr::operator=(const CZKTLDbFieldStr& other)
{
    if (this != &other)
        m_value = other.m_value ? std::make_unique<std::string>(*other.m_value) : nullptr;
    return *this;
}

CZKTLDbFieldStr CZKTLDbFieldStr::Null() { return CZKTLDbFieldStr(std::string()); }

// False for an empty text as well as after Destroy, so a field made by Null is not valid.
bool CZKTLDbFieldStr::IsValid() const { return m_value && !m_value->empty(); }

IZKTLDbField::EFieldType CZKTLDbFieldStr::GetType() const { return FIELD_STR; }

std::uint64_t CZKTLDbFieldStr::GetSize() const { return m_value ? m_value->size() : 0; }

void* CZKTLDbFieldStr::GetValuePtr() const { return m_value.get(); }

void CZKTLDbFieldStr::Destroy() { m_value.reset(); }

}  // namespace ZKSmartDatabase
