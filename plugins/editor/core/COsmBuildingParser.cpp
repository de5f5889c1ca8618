/*
 * Turns OpenStreetMap JSON text into building components in passes over one array of elements.
 * parse() first indexes nodes, ways and relations by their position in the array, then builds the
 * relations, and last the ways still left in the index. takeWay() removes a way as a relation
 * claims it, so the way index is both the lookup and the record of what is still to build. A
 * footprint runs through ReadOsmHeights, readRing and ExtrudeFootprint, and one that fails adds no
 * solid while the rest goes on. The build methods share m_handled and m_total, which feed the
 * progress callback.
 */
#include "plugins/editor/core/COsmBuildingParser.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QUuid>
#include <QVariant>

#include <cmath>

#include "plugins/editor/core/FootprintPrism.h"

namespace Terrix {

using ZKSmartZkg::SZKLGZkgComp;
using ZKSmartZkg::SZKLGZkgCompGeo;

namespace {

// Metres per storey, and the height of a building that tells none.
constexpr double kLevelHeight = 3.5;
constexpr double kDefaultHeight = 25.0;
constexpr double kOsmMillimetres = 1000.0;

// Ids and references as text: a number gives its shortest decimal text, a string stays.
QString OsmIdText(const QJsonValue& value) {
    return value.toVariant().toString();
}

// Goes through text so that a JSON number and a quoted number read alike. Text that is not a plain
// number, such as "12 m", gives 0, while "inf" and "nan" come through as such, which is why
// ReadOsmHeights tests with isfinite.
double OsmTagNumber(const QJsonObject& tags, const char* key) {
    return tags.value(QLatin1String(key)).toVariant().toString().toDouble();
}

// The base and top of a way's prism in metres from its tags; false when it
// has no tags or a "height" that is under 1 m or not a finite number.
bool ReadOsmHeights(const QJsonObject& element, double& lower, double& upper) {
    lower = 0;
    upper = 0;
    if (!element.contains(QLatin1String("tags"))) return false;
    const QJsonObject tags = element.value(QLatin1String("tags")).toObject();
    if (tags.contains(QLatin1String("min_height"))) lower = OsmTagNumber(tags, "min_height");
    if (!std::isfinite(lower)) return false;
    // A "height" tag decides alone: a bad one rejects the footprint and does not fall back to the
    // storeys.
    if (tags.contains(QLatin1String("height"))) {
        upper = OsmTagNumber(tags, "height");
        return std::isfinite(upper) && upper >= 1;
    }
    // Four levels give 4 x 3.5 = 14 m. Zero levels, unreadable text or a missing tag end below 1
    // and take the 25 m default.
    if (tags.contains(QLatin1String("building:levels"))) upper = OsmTagNumber(tags, "building:levels") * kLevelHeight;
    if (!std::isfinite(upper) || upper < 1) upper = kDefaultHeight;
    return true;
}

bool HasOsmRole(const QJsonObject& member, const char* role) {
    return member.contains(QLatin1String("role")) &&
           member.value(QLatin1String("role")).toString() == QLatin1String(role);
}

}  // namespace

// toLocal has to be callable, since readRing calls it unchecked; progress may be empty, as tell()
// tests it.
COsmBuildingParser::COsmBuildingParser(GeoToLocal toLocal, Progress progress)
    : m_toLocal(std::move(toLocal)), m_progress(std::move(progress)) {}

void COsmBuildingParser::tell() {
    if (m_progress) m_progress(m_handled, m_total);
}

bool COsmBuildingParser::parse(const QString& json) {
    m_error.clear();
    QJsonParseError failure;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &failure);
    if (failure.error != QJsonParseError::NoError) {
        m_error = QStringLiteral("OSM 数据不是有效的 JSON: %1 (第 %2 个字符)").arg(failure.errorString()).arg(failure.offset);
        return false;
    }
    // A JSON array is a valid document too, so the root needs its own test.
    if (!document.isObject()) {
        m_error = QStringLiteral("OSM 数据不是 JSON 对象");
        return false;
    }
    const QJsonObject root = document.object();
    const QJsonValue elements = root.value(QLatin1String("elements"));
    if (!elements.isUndefined() && !elements.isArray()) {
        m_error = QStringLiteral("OSM 数据的 \"elements\" 不是数组");
        return false;
    }
    m_elements = elements.toArray();
    // Everything is indexed before anything is built, because a relation may name ways, and a way
    // nodes, that stand later in the array. For nodes and ways with a repeated id the last element
    // wins.
    for (int i = 0; i < m_elements.size(); ++i) {
        const QJsonObject element = m_elements.at(i).toObject();
        const QString type = element.value(QLatin1String("type")).toString();
        if (type.isEmpty()) continue;
        const QString id = OsmIdText(element.value(QLatin1String("id")));
        if (type == QLatin1String("node"))
            m_nodeIndex[id] = i;
        else if (type == QLatin1String("relation"))
            m_relationList.push_back(i);
        else
            m_wayIndex[id] = i;
    }
    // Counted before the relations run, since takeWay() shrinks the way index. Two relations and
    // five ways make 7, and a way counts once whether a relation takes it or it is built alone.
    m_total = int(m_relationList.size() + m_wayIndex.size());
    for (int index : m_relationList) buildFromRelation(m_elements.at(index).toObject());
    // A copy: the ways are read in id-text order, and nothing takes them out any more.
    const std::map<QString, int> ways = m_wayIndex;
    // Text order puts "10" before "9".
    for (const auto& [id, index] : ways) buildFromWay(id, m_elements.at(index).toObject());
    return true;
}

// Each call gives the component a fresh GUID, so the second call in buildFromRelation replaces the
// first one, before the component is in the list. An element without a name leaves the name as it
// was.
void COsmBuildingParser::readIdentity(SZKLGZkgComp& comp, const QJsonObject& element) const {
    comp.attrGuid.SetText(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdWString());
    const QJsonObject tags = element.value(QLatin1String("tags")).toObject();
    if (!tags.isEmpty() && tags.contains(QLatin1String("name")))
        comp.name = tags.value(QLatin1String("name")).toString().toStdWString();
}

// Removing the entry keeps a way from being built twice: neither the later pass over the ways nor
// a second relation that refers to it finds it again.
QJsonObject COsmBuildingParser::takeWay(const QJsonObject& member) {
    if (!member.contains(QLatin1String("ref"))) return QJsonObject();
    const auto found = m_wayIndex.find(OsmIdText(member.value(QLatin1String("ref"))));
    if (found == m_wayIndex.end()) return QJsonObject();
    const QJsonObject way = m_elements.at(found->second).toObject();
    m_wayIndex.erase(found);
    ++m_handled;
    return way;
}

void COsmBuildingParser::buildFromRelation(const QJsonObject& relation) {
    ++m_handled;
    if (!relation.contains(QLatin1String("members"))) return tell();
    SZKLGZkgComp comp;
    readIdentity(comp, relation);
    const QString relationId = OsmIdText(relation.value(QLatin1String("id")));
    std::vector<QJsonObject> outers;
    std::vector<QJsonObject> inners;
    for (const QJsonValue& value : relation.value(QLatin1String("members")).toArray()) {
        const QJsonObject member = value.toObject();
        const QJsonObject way = takeWay(member);
        if (!way.isEmpty()) {
            if (comp.name.empty()) readIdentity(comp, way);
            // A part is extruded at once with the heights of its own tags. Outer and inner rings
            // are collected first, as holes can be matched to outlines only when all the rings are
            // known.
            if (HasOsmRole(member, "part")) addPart(comp, way);
            if (HasOsmRole(member, "outer")) outers.push_back(way);
            if (HasOsmRole(member, "inner")) inners.push_back(way);
        }
        if (comp.name.empty()) comp.name = relationId.toStdWString();
    }
    addMultipolygon(comp, relation, outers, inners);
    // The component is stored even if no footprint could be extruded, then with an empty geos
    // list.
    m_compList.push_back(std::move(comp));
    tell();
}

void COsmBuildingParser::buildFromWay(const QString& id, const QJsonObject& way) {
    ++m_handled;
    const QJsonObject tags = way.value(QLatin1String("tags")).toObject();
    // A building part that no relation took makes no component, but it still counts as handled.
    if (tags.value(QLatin1String("building:part")).toVariant().toString() == QLatin1String("yes")) return tell();
    SZKLGZkgComp comp;
    readIdentity(comp, way);
    if (comp.name.empty()) comp.name = id.toStdWString();
    addPart(comp, way);
    m_compList.push_back(std::move(comp));
    tell();
}

// After a false return the ring may hold only some of the corners, so callers must not use it.
bool COsmBuildingParser::readRing(const QJsonObject& way, double height, Ring& ring) const {
    const QJsonArray refs = way.value(QLatin1String("nodes")).toArray();
    // A closed ring names its first node again at the end, so a triangle already has four
    // references.
    if (refs.size() < 4) return false;
    ring.clear();
    for (const QJsonValue& ref : refs) {
        const auto node = m_nodeIndex.find(OsmIdText(ref));
        // A corner outside the data would pull the outline to the project's origin.
        if (node == m_nodeIndex.end()) return false;
        const QJsonObject element = m_elements.at(node->second).toObject();
        const CZKIMPosition geo(element.value(QLatin1String("lon")).toDouble(),
                                element.value(QLatin1String("lat")).toDouble(), height);
        if (std::fabs(geo.GetX()) > 180 || std::fabs(geo.GetY()) > 90) return false;
        const CZKIMPosition local = m_toLocal(geo);
        ring.emplace_back(local.GetX() * kOsmMillimetres, local.GetY() * kOsmMillimetres, local.GetZ() * kOsmMillimetres);
    }
    return true;
}

void COsmBuildingParser::addPart(SZKLGZkgComp& comp, const QJsonObject& way) const {
    double lower = 0;
    double upper = 0;
    Ring ring;
    if (!ReadOsmHeights(way, lower, upper) || !readRing(way, lower, ring)) return;
    SZKLGZkgCompGeo entry;
    // Base 3 m and top 12 m give (12 - 3) x 1000 = 9000 mm of extrusion, on a ring read at height
    // 3.
    if (ExtrudeFootprint(ring, (upper - lower) * kOsmMillimetres, entry)) comp.geos.push_back(std::move(entry));
}

// Each outer ring with the inner rings that start inside it, at the relation's heights.
void COsmBuildingParser::addMultipolygon(SZKLGZkgComp& comp, const QJsonObject& relation,
                                         const std::vector<QJsonObject>& outers,
                                         const std::vector<QJsonObject>& inners) const {
    double lower = 0;
    double upper = 0;
    if (outers.empty() || !ReadOsmHeights(relation, lower, upper)) return;
    std::vector<Ring> holes;
    for (const QJsonObject& way : inners) {
        Ring ring;
        // An inner ring that cannot be read is dropped, and the outline stays solid there.
        if (readRing(way, lower, ring)) holes.push_back(std::move(ring));
    }
    for (const QJsonObject& way : outers) {
        Ring outline;
        if (!readRing(way, lower, outline)) continue;
        std::vector<Ring> inside;
        // Only the hole's first corner is tested, which settles it as long as the rings do not
        // cross. front() is valid because readRing accepts no ring under four corners.
        for (const Ring& hole : holes)
            if (RingContains(outline, hole.front())) inside.push_back(hole);
        // The extrusion takes a single ring, so the holes are joined to the outline first.
        const Ring ring = BridgeHoles(outline, inside);
        SZKLGZkgCompGeo entry;
        if (ExtrudeFootprint(ring, (upper - lower) * kOsmMillimetres, entry)) comp.geos.push_back(std::move(entry));
    }
}

}  // namespace Terrix
