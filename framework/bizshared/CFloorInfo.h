#pragma once

// The floors of one project: the user's matched floors, the real floors of the
// VXM projects of its linked BIM projects that no matched floor claims, and
// the stored "floorConfig" text they are kept in.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

class QJsonArray;

namespace BIZSHARED {
namespace FLOORINFO {

const QString kFloorNameKey = QStringLiteral("floor_name");
const QString kIsMatchedKey = QStringLiteral("isMatched");
const QString kMappingKey = QStringLiteral("mapping");
const QString kIdKey = QStringLiteral("id");
const QString kFloorListKey = QStringLiteral("floor_list");
const QString kBimProjKey = QStringLiteral("bim_proj");
const QString kCompListKey = QStringLiteral("comp_list");

// An empty name with an empty mapping stands for no floor.
struct TCustomFloorName
{
    QString floorName;
    // VXM project GUID text to its real floor names that belong to this floor.
    QMap<QString, QStringList> mapping;

    bool operator==(const TCustomFloorName& other) const
    {
        return floorName == other.floorName && mapping == other.mapping;
    }
};

struct TRealFloorName
{
    QString vxmGuid;
    QString floorName;
};

// Used from one thread; every change is saved at once into the project record.
class CFloorInfo
{
public:
    CFloorInfo(const QString& projectId, const QString& configDir);
    CFloorInfo(const CFloorInfo& other) = default;
    CFloorInfo& operator=(const CFloorInfo& other) = default;
    virtual ~CFloorInfo();

    virtual void InitFloorInfo(const QStringList& linkedIds);
    virtual QList<TCustomFloorName> GetAllFloorInfo();
    virtual QMap<QString, QStringList> GetAllFloorOrderInfo() const;
    virtual QList<QString> GetFloorNamesByVxmGuid(const QString& vxmGuid) const;
    virtual TCustomFloorName GetFloorInfoByRealFloor(const TRealFloorName& realFloor) const;
    virtual TCustomFloorName GetFloorInfoByAliasFloor(const QString& floorName) const;
    virtual void SetMatchedFloorInfo(const QList<TCustomFloorName>& floors);
    virtual const QList<TCustomFloorName>& GetMatchedFloorInfo() const;
    virtual QList<TCustomFloorName> GetDefaultFloorInfo() const;

    // Why the stored configuration was last not read or not saved; empty
    // when it was. A stored text of this object's project that is not JSON
    // is never saved over.
    const QString& GetLastError() const;

    void AddVxmProj(const QString& vxmGuid);
    void RemoveVxmProj(const QString& vxmGuid);
    void UpdateVxmProj(const QString& oldGuid, const QString& newGuid);
    void AddLinkedProj(const QString& linkedId);
    void RemoveLinkedProj(const QString& linkedId);

private:
    virtual void SaveFloorConfig();

    void clean();
    // False, with the reason, when the stored text is not JSON.
    bool LoadFloorInfo(const QString& id);
    void GetJsonArrayByFloorInfo(const QList<TCustomFloorName>& floors, bool isMatched, QJsonArray& out) const;
    QString GetJsonString() const;

    void ReflushSdkScene(const QString& id);
    void ReflushLinkedProj(const QStringList& linkedIds);
    void LoadBimFloorOrderInfo();
    void AddFloorInfoByVxmProj(const QStringList& vxmGuids);
    void RemoveFloorNameByVxmProj(const QStringList& vxmGuids);

    void SyncUnmatchedFloorInfo();
    QList<TCustomFloorName> GetUnmatchedFloorList() const;

    std::uint64_t workId = 0;
    bool noStoredConfig = false;
    bool storedConfigUnreadable = false;
    QString lastError;
    QString configDir;
    QString projectId;
    QMap<QString, QStringList> linkedProjects;
    QMap<QString, QMap<QString, int>> modelFloorOrder;
    QList<TCustomFloorName> matchedFloors;
    QMap<QString, TCustomFloorName> unmatchedFloors;
};

}  // namespace FLOORINFO
}  // namespace BIZSHARED
