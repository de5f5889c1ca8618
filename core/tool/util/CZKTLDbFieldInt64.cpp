/*
 * Keeps a 64-bit integer inside the object and treats -1 as null, so IsValid is false for a
 * genuine -1 too.
 */
#include "core/tool/util/CZKTLDbFieldInt64.h"

namespace ZKSmartDatabase {

namespace {
constexpr std::int64_t nullInt64 = -1;
}

CZKTLDbFieldInt64::CZKTLDbFieldInt64(std::int64_t value) : m_value(value) {}

CZKTLDbFieldInt64 CZKTLDbFieldInt64::Null() { return CZKTLDbFieldInt64(nullInt64); }

bool CZKTLDbFieldInt64::IsValid() const { return m_value != nullInt64; }

IZKTLDbField::EFieldType CZKTLDbFieldInt64::GetType() const { return FIELD_INT64; }

std::uint64_t CZKTLDbFieldInt64::GetSize() const { return sizeof(m_value); }

void* CZKTLDbFieldInt64::GetValuePtr() const { return const_cast<std::int64_t*>(&m_value); }

// Has nothing to free; the value and its validity remain unchanged.
void CZKTLDbFieldInt64::Destroy() {}

}  // namespace ZKSmartDatabase
