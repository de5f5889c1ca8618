#pragma once

// Simple PBR records by id: 0, 1, 2, ... in order of registration. Records
// within 1e-6 in every field (ComparePbrMat) are one record. That tolerance is
// no order (a ~ b and b ~ c do not give a ~ c), so the records are kept in
// the exact order of their fields and a look-up checks every record whose
// first field lies within the tolerance; of several equal records the one
// registered first answers. NaN fields count as 0.
#include <cstdint>
#include <map>
#include <tuple>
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
    using Key = std::tuple<double, double, double, double, double, std::int32_t>;
    static Key KeyOf(const ZKSmartPyramid::SZKTLSimpPbrMat& record);

    std::vector<ZKSmartPyramid::SZKTLSimpPbrMat> m_records;
    // The ids in the exact order of the records' fields.
    std::map<Key, std::int32_t> m_ids;
};

}  // namespace ZKSmartUnigine
