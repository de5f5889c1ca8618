#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <list>
#include <map>
#include <vector>

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace Terrix {

// Turns OpenStreetMap JSON ("elements" of nodes, ways and relations) into one
// native-model component per building: each footprint extruded between its
// lower and upper height into a closed prism, in millimetres of the project's
// frame. Relations come first (their "part" ways, or the "outer" rings of a
// multipolygon with its "inner" rings as holes), then the ways no relation
// took, in the order of their id texts.
class COsmBuildingParser {
public:
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    // A geographic position (x longitude, y latitude, z height) in the project's frame, in metres.
    using GeoToLocal = std::function<CZKIMPosition(const CZKIMPosition&)>;

    // Elements handled so far of all the relations and ways, after each building.
    using Progress = std::function<void(int handled, int total)>;

    explicit COsmBuildingParser(GeoToLocal toLocal, Progress progress = Progress());

    // False, with the reason in error(), for a text that is not a JSON object
    // or whose "elements" is not an array; a document without "elements" gives no buildings.
    bool parse(const QString& json);
    const QString& error() const { return m_error; }
    std::list<ZKSmartZkg::SZKLGZkgComp>& compList() { return m_compList; }

private:
    using Ring = std::vector<CZKIMPosition>;

    void buildFromRelation(const QJsonObject& relation);
    void buildFromWay(const QString& id, const QJsonObject& way);
    void readIdentity(ZKSmartZkg::SZKLGZkgComp& comp, const QJsonObject& element) const;
    // The way's corners in the project's frame at the height, in millimetres;
    // false for fewer than four references, a reference to no node or a node off the globe.
    bool readRing(const QJsonObject& way, double height, Ring& ring) const;
    void addPart(ZKSmartZkg::SZKLGZkgComp& comp, const QJsonObject& way) const;
    void addMultipolygon(ZKSmartZkg::SZKLGZkgComp& comp, const QJsonObject& relation,
                         const std::vector<QJsonObject>& outers, const std::vector<QJsonObject>& inners) const;
    // The way index entry of the member's "ref", taken out of the index; an empty object when there is none.
    QJsonObject takeWay(const QJsonObject& member);

    void tell();

    GeoToLocal m_toLocal;
    Progress m_progress;
    int m_handled = 0;
    int m_total = 0;
    QJsonArray m_elements;
    std::map<QString, int> m_nodeIndex;
    std::map<QString, int> m_wayIndex;
    std::list<int> m_relationList;
    std::list<ZKSmartZkg::SZKLGZkgComp> m_compList;
    QString m_error;
};

}  // namespace Terrix
