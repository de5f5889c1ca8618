/*
 * Keeps a double inside the object and marks null by one reserved number.
 */
#include "core/tool/util/CZKTLDbFieldDouble.h"

namespace ZKSmartDatabase {

namespace {
// A power of two is exact in a double, so the equality test in IsValid is reliable.
constexpr double nullDouble = 18446744073709551616.0;  // 2^64
}

CZKTLDbFieldDouble::CZKTLDbFieldDouble(double value) : m_value(value) {}

CZKTLDbFieldDouble CZKTLDbFieldDouble::Null() { return CZKTLDbFieldDouble(nullDouble); }

bool CZKTLDbFieldDouble::IsValid() const { return m_value != nullDouble; }

IZKTLDbField::EFieldType CZKTLDbFieldDouble::GetType() const { return FIELD_DOUBLE; }

std::uint64_t CZKTLDbFieldDouble::GetSize() const { return sizeof(m_value); }

void* CZKTLDbFieldDouble::GetValuePtr() const { return const_cast<double*>(&m_value); }

// Nothing is on the heap, so the value stays readable.
void CZKTLDbFieldDouble::Destroy() {}

}  // namespace ZKSmartDatabase
