/*
 * Walks a model file floor by floor and component by component and hands what it reads to a
 * visitor, whose answers decide which floors, components and geometries are gone into. Attributes
 * flow downwards: the component's own, then its override, then those of nested sub-geometries,
 * each laid over a copy so that siblings do not affect one another. If the file cannot be opened
 * or the reader not set up, the visitor gets no call.
 */
#include "core/tool/geometry/CZKTLGeoTool.h"

#include "platform/format/CZKFTFileInStream.h"
#include "platform/geomodel/CZKIMStringAlgorithm.h"

using ZKSmartZkg::CZKLGBlockReader;
using ZKSmartZkg::SZKLGCompIndex;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgComp;
using ZKSmartZkg::SZKLGZkgCompGeo;
using ZKSmartZkg::SZKLGZkgGeo;

namespace {

constexpr unsigned kReaderCacheSize = 10000;

// Visits the geometries of one component that the visitor accepted.
void walkComp(SZKLGZkgComp& comp, CZKLGBlockReader& reader, IZKTLZkgWalk& walk)
{
    SZKLGZkgAttr compAttr = comp.attr;
    CZKTLGeoTool::MergeZkgAttr(compAttr, comp.overrideAttr);
    for (SZKLGZkgCompGeo& entry : comp.geos) {
        // The visitor is asked first, so a refused geometry is not loaded; after a refusal or a
        // failed load OnGeoEnd is not called for it.
        if (!walk.OnGeo(comp, entry) || !reader.GetGeoByIndex(entry.index, entry.geo))
            continue;
        if (walk.IsSplitSubGeo())
            CZKTLGeoTool::DealOneGeo(entry, compAttr, entry.geo, &reader, &walk);
        else
            walk.OnDealGeo(entry, compAttr, entry.geo, &reader);
        walk.OnGeoEnd(comp, entry);
    }
    walk.OnCompEnd(comp);
}

}  // namespace

void CZKTLGeoTool::IterZkg(const std::wstring& path, IZKTLZkgWalk* walk)
{
    if (walk == nullptr)
        return;
    ZKSmartFormat::CZKFTFileInStream stream;
    if (!stream.Open(ZKIM::ALGORITHM::CZKIMStringAlgorithm::UnicodeToAnsi(path)))
        return;
    CZKLGBlockReader reader;
    if (!reader.Init(&stream, kReaderCacheSize, kReaderCacheSize))
        return;

    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    reader.GetHeadInfo(head);
    const unsigned floorCount = reader.GetFloorNum();
    // Counts the components of all floors, refused ones included, as OnBegin comes before the
    // visitor has seen a floor.
    std::uint32_t total = 0;
    for (unsigned f = 0; f < floorCount; ++f)
        total += reader.GetFloorCompNum(f);
    walk->OnBegin(head, &reader, total);

    std::uint32_t running = 0;
    bool stop = false;
    for (unsigned f = 0; f < floorCount && !stop; ++f) {
        const std::wstring floorName = reader.GetFloorNameByIndex(f);
        if (!walk->OnFloor(floorName))
            continue;
        const unsigned compCount = reader.GetFloorCompNum(f);
        for (unsigned c = 0; c < compCount; ++c) {
            SZKLGZkgComp comp;
            const SZKLGCompIndex index{static_cast<std::int32_t>(f), static_cast<std::int32_t>(c)};
            if (reader.GetCompByIndex(index, comp)) {
                const bool accepted = walk->OnComp(comp, running, stop);
                // Stopping while accepting skips this component and leaves the component loop, yet
                // OnFloorEnd and OnEnd still run.
                if (accepted && stop)
                    break;
                if (accepted)
                    walkComp(comp, reader, *walk);
            }
            // Refused and unreadable components count too, but those of a refused floor do not, so
            // the number can stay below the total.
            ++running;
        }
        walk->OnFloorEnd(floorName);
    }
    walk->OnEnd();
}

void CZKTLGeoTool::DealOneGeo(const SZKLGZkgCompGeo& compGeo, const SZKLGZkgAttr& attr, const SZKLGZkgGeo& geo,
                              CZKLGBlockReader* reader, IZKTLZkgWalk* walk)
{
    if (geo.HasOwnContent())
        walk->OnDealGeo(compGeo, attr, geo, reader);
    for (const auto& sub : geo.subGeos) {
        SZKLGZkgAttr subAttr = attr;
        MergeZkgAttr(subAttr, sub.attr);
        DealOneGeo(compGeo, subAttr, sub.geo, reader, walk);
    }
}
