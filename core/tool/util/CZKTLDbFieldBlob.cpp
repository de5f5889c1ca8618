/*
 * Stores bytes in a heap vector that each field owns alone, since copying duplicates the bytes.
 * Null is an empty vector, so an empty value also counts as invalid, whereas Destroy drops the
 * vector itself and the other methods allow for that.
 */
#include "core/tool/util/CZKTLDbFieldBlob.h"

namespace ZKSmartDatabase {

namespace {
using Bytes = std::vector<unsigned char>;
}

CZKTLDbFieldBlob::CZKTLDbFieldBlob(const Bytes& value) : m_value(std::make_unique<Bytes>(value)) {}

CZKTLDbFieldBlob::CZKTLDbFieldBlob(const CZKTLDbFieldBlob& other)
    : IZKTLDbField(other), m_value(other.m_value ? std::make_unique<Bytes>(*other.m_value) : nullptr)
{
}

CZKTLDbFieldBlob& CZKTLDbFieldBlob::operator=(const CZKTLDbFieldBlob& other)
{
    // Skipping self-assignment keeps pointers from GetValuePtr usable.
    if (this != &other)
        m_value = other.m_value ? std::make_unique<Bytes>(*other.m_value) : nullptr;
    return *this;
}

CZKTLDbFieldBlob CZKTLDbFieldBlob::Null() { return CZKTLDbFieldBlob(Bytes()); }

bool CZKTLDbFieldBlob::IsValid() const { return m_value && !m_value->empty(); }

IZKTLDbField::EFieldType CZKTLDbFieldBlob::GetType() const { return FIELD_BLOB; }

std::uint64_t CZKTLDbFieldBlob::GetSize() const { return m_value ? m_value->size() : 0; }

void* CZKTLDbFieldBlob::GetValuePtr() const { return m_value.get(); }

void CZKTLDbFieldBlob::Destroy() { m_value.reset(); }

}  // namespace ZKSmartDatabase
