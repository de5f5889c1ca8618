#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zkg/SZKLGZkgComp.h"

namespace zkgtest {

// Content of the fixture file: two floors, components with attributes,
// colours, triangles, lines, pipes, sub-geometries, an included mesh placed
// twice and a PNG texture.
struct Fixture
{
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    std::vector<ZKSmartZkg::SZKLGZkgComp> comps;
    std::vector<std::pair<std::wstring, ZKSmartZkg::SZKLGZkgGeo>> identified;
};

Fixture makeFixture();
// The fixture written by the saver into memory.
std::vector<std::uint8_t> writeFixture(const Fixture& fixture);

// Canonical bytes of a record, for field-by-field comparison.
std::vector<std::uint8_t> bytesOf(const ZKSmartZkg::SZKLGZkgGeo& geo);
std::vector<std::uint8_t> bytesOf(const ZKSmartZkg::SZKLGZkgComp& comp);
std::vector<std::uint8_t> bytesOf(const ZKSmartZkg::SZKLGZkgBlockHeadInfo& head);

}  // namespace zkgtest
