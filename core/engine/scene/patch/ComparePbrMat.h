#pragma once

// The order of simple PBR records: colour x, y, z, the two factors, the code;
// the first field whose values differ by more than 1e-6 decides. Records
// within 1e-6 in every field are the same record.
#include "core/tool/geometry/PyramidRecords.h"

namespace ZKSmartUnigine {

bool ComparePbrMat(const ZKSmartPyramid::SZKTLSimpPbrMat& a, const ZKSmartPyramid::SZKTLSimpPbrMat& b);

}  // namespace ZKSmartUnigine
