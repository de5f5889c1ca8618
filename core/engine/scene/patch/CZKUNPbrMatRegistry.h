#pragma once

// Simple PBR records by id: 0, 1, 2, ... in order of registration. Records
// within 1e-6 in every field (ComparePbrMat) are one record. That tolerance is
// no order (a ~ b and b ~ c do not give a ~ c), so the records are kept in
// the exact order of their fields and a look-up searches, field by field, the
// values near its own; of several equal records the one registered first
// answers. NaN fields count as 0.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "core/tool/geometry/PyramidRecords.h"

namespace ZKSmartUnigine {

class CZKUNPbrMatRegistry {
public:
    // The id of a registered record equal to this one; -1 for none.
    std::int32_t Find(const ZKSmartPyramid::SZKTLSimpPbrMat& record) const;
    // Registers the record under the next id and returns it; the caller has
    // found no equal record first.
    std::int32_t Add(const ZKSmartPyramid::SZKTLSimpPbrMat& record);
    std::int32_t GetCount() const { return std::int32_t(m_records.size()); }

private:
    static constexpr int kFields = 6;
    using Key = std::array<double, kFields>;
    using Ids = std::map<Key, std::int32_t>;
    static Key KeyOf(const ZKSmartPyramid::SZKTLSimpPbrMat& record);
    // The lowest id among the records that share the first `field` fields of
    // prefix and lie near the wanted record in the others.
    void Search(const ZKSmartPyramid::SZKTLSimpPbrMat& record, const Key& wanted, Key prefix, int field,
                std::int32_t& found) const;

    std::vector<ZKSmartPyramid::SZKTLSimpPbrMat> m_records;
    Ids m_ids;
};

}  // namespace ZKSmartUnigine
