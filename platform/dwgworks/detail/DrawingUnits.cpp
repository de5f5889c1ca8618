#include "platform/dwgworks/detail/DrawingUnits.h"

namespace DwgWorks::detail {

bool millimetresPerUnit(int insunits, double& factor)
{
    switch (insunits) {
    case 0:  // unitless: taken as millimetres
    case 4: factor = 1; return true;
    case 1: factor = 25.4; return true;  // inches
    case 2: factor = 304.8; return true;  // feet
    case 5: factor = 10; return true;  // centimetres
    case 6: factor = 1000; return true;  // metres
    case 7: factor = 1e6; return true;  // kilometres
    case 10: factor = 914.4; return true;  // yards
    case 14: factor = 100; return true;  // decimetres
    default: factor = 1; return false;
    }
}

}  // namespace DwgWorks::detail
