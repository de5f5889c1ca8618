/*
 * Keeps an int inside the object with -1 reserved for null, so a stored -1 cannot be told from
 * Null().
 */
#include "core/tool/util/CZKTLDbFieldInt.h"

namespace ZKSmartDatabase {

namespace {
constexpr int nullInt = -1;
}

CZKTLDbFieldInt::CZKTLDbFieldInt(int value) : m_value(value) {}

CZKTLDbFieldInt CZKTLDbFieldInt::Null() { return CZKTLDbFieldInt(nullInt); }

bool CZKTLDbFieldInt::IsValid() const { return m_value != nullInt; }

IZKTLDbField::EFieldType CZKTLDbFieldInt::GetType() const { return FIELD_INT; }

std::uint64_t CZKTLDbFieldInt::GetSize() const { return sizeof(m_value); }

// Writing -1 through this pointer makes the field invalid.
void* CZKTLDbFieldInt::GetValuePtr() const { return const_cast<int*>(&m_value); }

void CZKTLDbFieldInt::Destroy() {}

}  // namespace ZKSmartDatabase
