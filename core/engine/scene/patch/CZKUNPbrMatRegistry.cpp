#include "core/engine/scene/patch/CZKUNPbrMatRegistry.h"

#include <cmath>
#include <limits>

#include "core/engine/scene/patch/ComparePbrMat.h"

namespace ZKSmartUnigine {

namespace {

constexpr double kTolerance = 1e-6;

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
    return Key(record.color.GetX(), record.color.GetY(), record.color.GetZ(), record.factor1, record.factor2,
               record.code);
}

std::int32_t CZKUNPbrMatRegistry::Find(const ZKSmartPyramid::SZKTLSimpPbrMat& given) const {
    const ZKSmartPyramid::SZKTLSimpPbrMat record = Ordered(given);
    constexpr double kLowest = -std::numeric_limits<double>::infinity();
    const double x = record.color.GetX();
    auto it = m_ids.lower_bound(Key(x - kTolerance, kLowest, kLowest, kLowest, kLowest,
                                    std::numeric_limits<std::int32_t>::min()));
    std::int32_t found = -1;
    for (; it != m_ids.end() && std::get<0>(it->first) <= x + kTolerance; ++it) {
        const ZKSmartPyramid::SZKTLSimpPbrMat& candidate = m_records[std::size_t(it->second)];
        const bool equal = !ComparePbrMat(record, candidate) && !ComparePbrMat(candidate, record);
        if (equal && (found < 0 || it->second < found)) found = it->second;
    }
    return found;
}

std::int32_t CZKUNPbrMatRegistry::Add(const ZKSmartPyramid::SZKTLSimpPbrMat& record) {
    const std::int32_t id = GetCount();
    m_records.push_back(Ordered(record));
    m_ids.emplace(KeyOf(m_records.back()), id);
    return id;
}

}  // namespace ZKSmartUnigine
