/*
 * Wraps a bare geometry in a component, with one placeholder text for its floor, own, specialty
 * and type names and two separately made GUIDs, so that it can be stored where a component is
 * expected.
 */
#include "core/tool/geometry/detail/NoneComp.h"

#include <string>
#include <utility>

#include "core/tool/geometry/PyramidRecords.h"

namespace ZKSmartTool::detail {

ZKSmartZkg::SZKLGZkgComp makeNoneComp(ZKSmartZkg::SZKLGZkgGeo geo)
{
    const std::wstring none = L"none";
    ZKSmartZkg::SZKLGZkgComp comp;
    comp.floorName = none;
    comp.name = none;
    comp.specialty.name = none;
    comp.mainType.name = none;
    comp.subType.name = none;
    comp.attrGuid.SetText(ZKSmartPyramid::MakeGuidText());
    comp.bimGuid.SetText(ZKSmartPyramid::MakeGuidText());
    ZKSmartZkg::SZKLGZkgCompGeo compGeo;
    compGeo.kind = 1;
    compGeo.geo = std::move(geo);
    comp.geos.push_back(std::move(compGeo));
    return comp;
}

}  // namespace ZKSmartTool::detail
