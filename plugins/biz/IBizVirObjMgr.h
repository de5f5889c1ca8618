#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/geomodel/CZKIMPolyline.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartUnigine {
class IZKUNBillboard;
class IZKUNVirPrimitive;
}  // namespace ZKSmartUnigine

namespace QORA {
namespace UNIGINE {
class IComp;
}
}  // namespace QORA

namespace BIZHUB {

using CZKIMPolyline = ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

// An auxiliary object of the scene. Its id is the GUID text of its scene
// object (billboards, primitives) or of its component (regions, sky domes).
class IBizVirObj {
public:
    virtual ~IBizVirObj() = default;
    virtual QString GetId() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;
};

// A billboard's label: a marker at the position, a leader line and an image at its end.
struct SBizBillboardLabel {
    QString markerImage;
    QString image;
    QColor lineColor;
    // Degrees; the direction of the leader line.
    float angle = 0;
    float imageHeight = 0;
    float markerHalfSize = 0;
    float lineLength = 0;
    float lineWidth = 0;
};

class IBizBillboard : public IBizVirObj {
public:
    // Kept under "Pa_CompID".
    virtual void SetCompId(const QString& id) = 0;
    virtual QString GetCompId() = 0;
    // The image standing on the position, height canvas units high; nothing
    // for an image whose size cannot be read.
    virtual void SetImage(const QString& imagePath, float height) = 0;
    virtual void SetLabel(const SBizBillboardLabel& label) = 0;
    virtual void SetPosition(const CZKIMPosition& position) = 0;
    // On the top centre of the component.
    virtual void AttachToComp(QORA::UNIGINE::IComp* comp) = 0;
    virtual const CZKIMPosition& GetPosition() = 0;
    virtual ZKSmartUnigine::IZKUNBillboard* GetEngineBillboard() = 0;
};

// Points or lines through positions.
class IBizVirPrimitive : public IBizVirObj {
public:
    virtual void SetPoints(const QList<CZKIMPosition>& points) = 0;
    virtual void GetPoints(QList<CZKIMPosition>& out) = 0;
    virtual ZKSmartUnigine::IZKUNVirPrimitive* GetEngineVirPrimitive() = 0;
};

// A world polygon filled with a colour or an image, part of the project open when it was made.
class IBizVirRegion : public IBizVirObj {
public:
    virtual void SetWorldPolygon(const CZKIMPolyline& polygon) = 0;
    virtual CZKIMPolyline GetRegionBorder() = 0;
    virtual void SetColor(const QColor& color) = 0;
    virtual void SetImage(const QString& imagePath) = 0;
    virtual void SetZOrder(int order) = 0;
    virtual void Clear() = 0;
};

// A dome screen giving the daylighting rate of its centre, marked by a small sphere.
class IBizVirSkyDome : public IBizVirObj {
public:
    virtual void SetCenter(const CZKIMPosition& centre) = 0;
    virtual const CZKIMPosition& GetCenter() = 0;
    // Of the centre sphere.
    virtual void SetColor(const QColor& color) = 0;
    virtual void SetRadius(float radius) = 0;
    // 0 without a dome.
    virtual double GetDaylightingRate() = 0;
};

// Owns one object; deleting it deletes the object.
class IBizVirDelegate : public QObject {
public:
    virtual QString GetId() = 0;
    virtual IBizVirObj* GetVirObj() = 0;
    virtual IBizBillboard* ToBillboard() = 0;
    virtual IBizVirPrimitive* ToPrimitive() = 0;
    virtual IBizVirRegion* ToRegion() = 0;
    virtual IBizVirSkyDome* ToSkyDome() = 0;
};

// "BizVirObjMgr": makes, finds and deletes the objects. The pointers it hands
// out become null when their object is deleted. UI thread.
class IBizVirObjMgr {
public:
    // Only releases the table; UnInit deletes the objects.
    virtual ~IBizVirObjMgr() = default;
    virtual void GetAll(QList<QPointer<IBizVirDelegate>>& out) = 0;
    virtual QPointer<IBizVirDelegate> Get(const QString& id) = 0;
    virtual void Remove(const QList<QString>& ids) = 0;
    virtual void RemoveAll() = 0;
    virtual QPointer<IBizVirDelegate> CreateBillboard() = 0;
    virtual QPointer<IBizVirDelegate> CreatePrimitive() = 0;
    // Null without an open project.
    virtual QPointer<IBizVirDelegate> CreateRegion() = 0;
    virtual QPointer<IBizVirDelegate> CreateSkyDome() = 0;
};

}  // namespace BIZHUB
