#include "platform/dwgworks/detail/EntityFrame.h"

#include <charconv>

#include "platform/os/WideText.h"

namespace DwgWorks::detail {

void EntityFrame::Add(std::unique_ptr<CDwgElement> element, Elements& out) const
{
    if (filter) {
        std::vector<CDwgPolyline::Vertex> vertices;
        vertices.reserve(filter->size());
        for (const SDwgPoint& point : *filter) vertices.push_back({point, 0, 0, 0});
        element->SetSpatialFilterPoly(std::make_unique<CDwgPolyline>(std::move(vertices), true));
    }
    out.push_back(std::move(element));
}

std::wstring decimalText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::wstring(buffer, result.ptr);
}

std::wstring wideText(const std::string& utf8)
{
    return zkos::utf8ToWide(utf8);
}

}  // namespace DwgWorks::detail
