#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dwgworks/CDwgElement.h"
#include "platform/dwgworks/detail/Placement.h"

namespace DwgWorks::detail {

// Attribute keys of the elements.
inline constexpr const wchar_t* GeoHandleKey = L"PSEUDO_COM_GeoHandle";
inline constexpr const wchar_t* GeoLayerKey = L"PSEUDO_COM_GeoLayer";
inline constexpr const wchar_t* GeoColorKey = L"PSEUDO_COM_GeoColor";
inline constexpr const wchar_t* HatchBlockKey = L"PSEUDO_COM_HatchBlock";
inline constexpr const wchar_t* RotationAngleKey = L"PSEUDO_COM_RotationAngle";
inline constexpr const wchar_t* MirrorXKey = L"PSEUDO_COM_MirrorX";
inline constexpr const wchar_t* MirrorYKey = L"PSEUDO_COM_MirrorY";
inline constexpr const wchar_t* TextWidthFactorKey = L"PSEUDO_COM_TextWidthFactor";
inline constexpr const wchar_t* TextFontKey = L"PSEUDO_COM_TextFont";
inline constexpr const wchar_t* AttributeKeys[] = {GeoHandleKey,  GeoColorKey,        GeoLayerKey,
                                                   HatchBlockKey, RotationAngleKey,   MirrorXKey,
                                                   MirrorYKey,    TextWidthFactorKey, TextFontKey};

using Elements = std::vector<std::unique_ptr<CDwgElement>>;

// Where an entity's elements go: its transforms to world millimetres, its
// attributes and the clip polygon of the insert it lies in.
struct EntityFrame
{
    CZKIMTransf world;  // from the entity's world coordinates
    CZKIMTransf ocs;  // from its object coordinate system
    CDwgAttr attr;
    std::shared_ptr<const std::vector<SDwgPoint>> filter;  // world millimetres, or null
    // Sums the estimated memory of the elements added; null: not summed.
    std::size_t* heldBytes = nullptr;

    // The element with the frame's clip polygon, added to `out`. `ownBytes`:
    // what the element object and its geometry or text hold (see allocated).
    void Add(std::unique_ptr<CDwgElement> element, std::size_t ownBytes, Elements& out) const;
};

// An allocation of `size` bytes with the allocator's bookkeeping: the unit of
// the memory estimates, which need to be near, not exact.
constexpr std::size_t allocated(std::size_t size)
{
    return size + 16;
}

// C-locale text of a number, 17 significant digits.
std::wstring decimalText(double value);
std::wstring wideText(const std::string& utf8);

}  // namespace DwgWorks::detail
