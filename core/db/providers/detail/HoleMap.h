#pragma once

// The holes of a streaming provider by GUID with the box index of their
// footprints, as the 3D Tiles and the terrain and map tile providers keep
// them. The map belongs to the provider's own thread; the index is used
// under the provider's lock, which the caller holds.
#include <map>
#include <set>
#include <vector>

#include "core/db/base/CZKDBBoxIndex.h"
#include "core/db/providers/detail/HoleForms.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB::detail {

// Record has the members guid, info and haveWall.
template <class Record>
class CHoleMap
{
public:
    using Guid = ZKSmartFormat::SZKFTGuid;
    using Box = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    using Map = std::map<Guid, Record>;

    // A footprint of at least three points and a height not below 0.
    static bool IsUsable(const ZKSmartPyramid::SZKTLHoleInfo& info)
    {
        return info.border.size() >= 3 && !(info.height < 0.0);
    }
    // The box of the footprint prism, placed by its transform.
    static Box BoxOf(const ZKSmartPyramid::SZKTLHoleInfo& info)
    {
        Box box;
        CZKTLGeoTool::GetBorderInfoBoundingBox(info, info.transf, box);
        return box;
    }
    // The record of a new hole, its ring closed and counter-clockwise.
    static Record MakeRecord(const Guid& guid, const ZKSmartPyramid::SZKTLHoleInfo& info, bool haveWall)
    {
        Record hole;
        hole.guid = guid;
        hole.info = info;
        hole.haveWall = haveWall;
        MakeCounterClockwiseRing(hole.info.border);
        return hole;
    }

    const Map& Records() const { return m_holes; }
    bool Contains(const Guid& guid) const { return m_holes.count(guid) != 0; }
    bool Empty() const { return m_holes.empty(); }
    Record* Find(const Guid& guid)
    {
        const auto found = m_holes.find(guid);
        return found == m_holes.end() ? nullptr : &found->second;
    }
    const Record* Find(const Guid& guid) const { return const_cast<CHoleMap*>(this)->Find(guid); }
    // Kept as it is, replacing none: the caller removes a hole of the GUID first.
    void Put(const Record& hole) { m_holes.emplace(hole.guid, hole); }
    // Unindexed first.
    void Erase(const Guid& guid) { m_holes.erase(guid); }
    // With the index cleared first.
    void Clear() { m_holes.clear(); }
    void AppendGuids(std::vector<Guid>& guids) const
    {
        for (const auto& entry : m_holes)
            guids.push_back(entry.first);
    }
    bool GetInfo(const Guid& guid, ZKSmartPyramid::SZKTLHoleInfo& info, bool& haveWall) const
    {
        const Record* hole = Find(guid);
        if (!hole)
            return false;
        info = hole->info;
        haveWall = hole->haveWall;
        return true;
    }

    // The index, under the provider's lock. Index and Unindex give the box,
    // empty for a GUID without a hole.
    Box Index(const Guid& guid)
    {
        Record* hole = Find(guid);
        if (!hole)
            return Box();
        const Box box = BoxOf(hole->info);
        m_index.Insert(hole, box);
        return box;
    }
    Box Unindex(const Guid& guid)
    {
        Record* hole = Find(guid);
        if (!hole)
            return Box();
        m_index.Remove(hole);
        return BoxOf(hole->info);
    }
    void ClearIndex() { m_index.Clear(); }
    void Query(const Box& box, std::set<Guid>& guids) const
    {
        std::vector<Record*> found;
        m_index.Query(box, found);
        for (const Record* hole : found)
            guids.insert(hole->guid);
    }

private:
    Map m_holes;
    CZKDBBoxIndex<Record> m_index;
};

}  // namespace ZKSmartDB::detail
