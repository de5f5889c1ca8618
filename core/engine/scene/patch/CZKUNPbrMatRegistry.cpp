/*
 * Hands out ids for material records and finds the id of a record equal within the tolerance. Add
 * stores a record in a vector, where its index is its id, and files its six values as a key in an
 * ordered map; Find walks that map through the recursive Search and lets ComparePbrMat confirm
 * each candidate. Both put the record through Ordered first, so stored keys and wanted values
 * treat NaN alike.
 */
#include "core/engine/scene/patch/CZKUNPbrMatRegistry.h"

#include <cmath>
#include <limits>

#include "core/engine/scene/patch/ComparePbrMat.h"

namespace ZKSmartUnigine {

namespace {

// Twice the tolerance of ComparePbrMat, which decides in the end: a rounding
// at the edge of a range loses no record.
constexpr double kNear = 2e-6;
constexpr double kLowest = -std::numeric_limits<double>::infinity();
constexpr double kHighest = std::numeric_limits<double>::infinity();

// NaN has no place in an order: it is kept as 0.
double Ordered(double value) {
    return std::isnan(value) ? 0.0 : value;
}

ZKSmartPyramid::SZKTLSimpPbrMat Ordered(const ZKSmartPyramid::SZKTLSimpPbrMat& record) {
    ZKSmartPyramid::SZKTLSimpPbrMat ordered = record;
    ordered.color.SetXYZ(Ordered(record.color.GetX()), Ordered(record.color.GetY()), Ordered(record.color.GetZ()));
    ordered.factor1 = float(Ordered(record.factor1));
    ordered.factor2 = float(Ordered(record.factor2));
    return ordered;
}

}  // namespace

CZKUNPbrMatRegistry::Key CZKUNPbrMatRegistry::KeyOf(const ZKSmartPyramid::SZKTLSimpPbrMat& record) {
    return {record.color.GetX(), record.color.GetY(), record.color.GetZ(),
            double(record.factor1), double(record.factor2), double(record.code)};
}

void CZKUNPbrMatRegistry::Search(const ZKSmartPyramid::SZKTLSimpPbrMat& record, const Key& wanted, Key prefix,
                                 int field, std::int32_t& found) const {
    const auto samePrefix = [&](const Key& key) {
        for (int i = 0; i < field; ++i)
            if (key[i] != prefix[i]) return false;
        return true;
    };
    prefix[field] = wanted[field] - kNear;
    // The lowest values in the later fields make lower_bound land on the first key in range,
    // whatever those fields hold.
    for (int i = field + 1; i < kFields; ++i) prefix[i] = kLowest;
    auto it = m_ids.lower_bound(prefix);
    while (it != m_ids.end() && samePrefix(it->first) && it->first[field] <= wanted[field] + kNear) {
        if (field + 1 == kFields) {
            const ZKSmartPyramid::SZKTLSimpPbrMat& candidate = m_records[std::size_t(it->second)];
            const bool equal = !ComparePbrMat(record, candidate) && !ComparePbrMat(candidate, record);
            // The map runs by value, not by age: of two equal records met with ids 1 and then 0, 0
            // must win, so the walk goes on after a hit.
            if (equal && (found < 0 || it->second < found)) found = it->second;
            ++it;
            continue;
        }
        // Every record of this value of the field, then past them all.
        Key next = it->first;
        Search(record, wanted, next, field + 1, found);
        // The highest values in the later fields carry upper_bound past the whole group just
        // searched.
        for (int i = field + 1; i < kFields; ++i) next[i] = kHighest;
        it = m_ids.upper_bound(next);
    }
}

std::int32_t CZKUNPbrMatRegistry::Find(const ZKSmartPyramid::SZKTLSimpPbrMat& given) const {
    const ZKSmartPyramid::SZKTLSimpPbrMat record = Ordered(given);
    std::int32_t found = -1;
    Search(record, KeyOf(record), Key{}, 0, found);
    return found;
}

std::int32_t CZKUNPbrMatRegistry::Add(const ZKSmartPyramid::SZKTLSimpPbrMat& record) {
    const std::int32_t id = GetCount();
    m_records.push_back(Ordered(record));
    // For a key already present emplace changes nothing, so the older, lower id would go on
    // answering.
    m_ids.emplace(KeyOf(m_records.back()), id);
    return id;
}

}  // namespace ZKSmartUnigine
