#include "platform/dwgworks/detail/DrawingUnits.h"

namespace DwgWorks::detail {

bool millimetresPerUnit(int insunits, double& factor)
{
    switch (insunits) {
    case 0:  // unitless: taken as millimetres
    case 4: factor = 1; return true;
    case 1: factor = 25.4; return true;  // inches
    case 2: factor = 304.8; return true;  // feet
    case 3: factor = 1609344; return true;  // miles
    case 5: factor = 10; return true;  // centimetres
    case 6: factor = 1000; return true;  // metres
    case 7: factor = 1e6; return true;  // kilometres
    case 8: factor = 25.4e-6; return true;  // microinches
    case 9: factor = 0.0254; return true;  // mils
    case 10: factor = 914.4; return true;  // yards
    case 11: factor = 1e-7; return true;  // angstroms
    case 12: factor = 1e-6; return true;  // nanometres
    case 13: factor = 1e-3; return true;  // microns
    case 14: factor = 100; return true;  // decimetres
    case 15: factor = 1e4; return true;  // decametres
    case 16: factor = 1e5; return true;  // hectometres
    case 17: factor = 1e12; return true;  // gigametres
    case 21: factor = 1200.0 / 3937.0 * 1000; return true;  // US survey feet
    default: factor = 1; return false;
    }
}

}  // namespace DwgWorks::detail
