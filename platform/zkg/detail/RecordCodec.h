#pragma once

#include "platform/zkg/SZKLGZkgComp.h"
#include "platform/zkg/detail/ByteReader.h"
#include "platform/zkg/detail/ByteWriter.h"

// Payload forms of the records (FORMAT.md). Writers mark the ByteWriter failed
// for what the format cannot hold; readers mark the ByteReader failed for
// anything malformed, so callers check ok() once after a record.
namespace ZKSmartZkg::detail {

// Deepest nesting of sub-geometries that the format holds.
constexpr int kMaxSubGeoDepth = 64;

void writeHeadInfo(ByteWriter& out, const SZKLGZkgBlockHeadInfo& head);
void readHeadInfo(ByteReader& in, SZKLGZkgBlockHeadInfo& head);

void writeGeo(ByteWriter& out, const SZKLGZkgGeo& geo);
void readGeo(ByteReader& in, SZKLGZkgGeo& geo);

// The component without the content of its geometries: each entry keeps its
// kind and locator, whose `block` is taken from `geoBlocks`.
void writeComp(ByteWriter& out, const SZKLGZkgComp& comp, const std::vector<std::int32_t>& geoBlocks);
void readComp(ByteReader& in, SZKLGZkgComp& comp);

}  // namespace ZKSmartZkg::detail
