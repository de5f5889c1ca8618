/*
 * Finishes elements on their way into the output list and keeps the running memory estimate that
 * goes with them. The text helpers turn numbers and UTF-8 into the wide strings that attributes
 * hold.
 */
#include "platform/dwgworks/detail/EntityFrame.h"

#include <charconv>
#include <cwchar>

#include "platform/os/WideText.h"

namespace DwgWorks::detail {
namespace {

std::size_t textBytes(const wchar_t* text)
{
    return allocated((std::wcslen(text) + 1) * sizeof(wchar_t));
}

// The nodes of the attribute map (a tree node holds three links and a colour) and their texts.
std::size_t attributeBytes(const CDwgAttr& attr)
{
    // Four pointer-sized words for the links and colour, and the key and value string objects;
    // their characters are counted apart by textBytes.
    constexpr std::size_t nodeBytes = 4 * sizeof(void*) + 2 * sizeof(std::wstring);
    std::size_t bytes = 0;
    for (const wchar_t* key : AttributeKeys)
        if (const wchar_t* value = attr.Get(key)) bytes += allocated(nodeBytes) + textBytes(key) + textBytes(value);
    return bytes;
}

}  // namespace

void EntityFrame::Add(std::unique_ptr<CDwgElement> element, std::size_t ownBytes, Elements& out) const
{
    // The clip points are shared and constant, so the element gets a polygon of its own, closed.
    if (filter) {
        std::vector<CDwgPolyline::Vertex> vertices;
        vertices.reserve(filter->size());
        for (const SDwgPoint& point : *filter) vertices.push_back({point, 0, 0, 0});
        element->SetSpatialFilterPoly(std::make_unique<CDwgPolyline>(std::move(vertices), true));
    }
    if (heldBytes) {
        *heldBytes += ownBytes + attributeBytes(*element->GetAttr());
        if (filter)
            *heldBytes += allocated(sizeof(CDwgPolyline)) + allocated(filter->size() * sizeof(CDwgPolyline::Vertex));
    }
    // The element is given away here, so its attributes must be measured before.
    out.push_back(std::move(element));
}

std::wstring decimalText(double value)
{
    // The longest result, such as -1.2345678901234567e-308, has 24 characters. to_chars writes no
    // terminating null, so the string is made from the range up to result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::wstring(buffer, result.ptr);
}

std::wstring wideText(const std::string& utf8)
{
    return zkos::utf8ToWide(utf8);
}

}  // namespace DwgWorks::detail
