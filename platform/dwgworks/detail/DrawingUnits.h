#pragma once

namespace DwgWorks::detail {

// Millimetres per drawing unit of $INSUNITS; false (and 1) for a code without
// a length unit.
bool millimetresPerUnit(int insunits, double& factor);

}  // namespace DwgWorks::detail
