#pragma once

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "plugins/editor/core/IController.h"
#include "plugins/editor/core/IRegionWatcher.h"

namespace Terrix {

// The flatten, cover, water and terrain-hole tools, QML "flattenControl":
// each outlines an area of the scene (a picked region, or a box for the
// hole) and turns the outline into a component of the current project,
// added to the GIS tree and recorded for undo.
class CFlattenController : public QObject, public IController, public IRegionWatcher {
    Q_OBJECT
    Q_PROPERTY(QJsonArray imageArray READ imageArray NOTIFY imageArrayChanged)

public:
    enum ToolMode : quint8 { NoTool = 0, CoverTool = 1, FlattenTool = 2, HoleTool = 3, WaterTool = 4 };
    // Bits of the layers a hole cuts.
    static constexpr int kTileLayers = 1;
    static constexpr int kTilesLayers = 4;

    CFlattenController();

    // One {"name", "path"} per wall image; "path" is its file URL.
    QJsonArray imageArray() const;
    ToolMode toolMode() const { return m_toolMode; }
    QString outlineGuid() const { return m_outlineGuid; }
    int holeTarget() const { return m_holeTarget; }

    Q_INVOKABLE void startFlattenComp();
    Q_INVOKABLE void startHoleComp();
    Q_INVOKABLE void startCoverComp();
    Q_INVOKABLE void startWaterComp();
    // The hole tool's box becomes one of that size; ignored in other tools and for a negative size.
    Q_INVOKABLE void changeHoldComp(double nLong, double nWidth, double nHeigh);
    // Makes the running tool's component (nHeigh is the cover's height) and ends the tool.
    Q_INVOKABLE void createComp(int nHeigh);
    Q_INVOKABLE void endProcess();
    Q_INVOKABLE void setHasWall(bool hasWall) { m_hasWall = hasWall; }
    // 0 both kinds of layer, 1 map and terrain tiles, 2 3D Tiles; others change nothing.
    Q_INVOKABLE void setHoleTarget(int idx);
    Q_INVOKABLE void setImageIndex(int nIndex) { m_imageIndex = nIndex; }

    void InitContext(QQmlContext* context) override;
    void Init() override {}
    // The outline is temporary: it is never saved.
    void OnProjectSaved() override { removeOutlineComp(); }

    void OnRegionPicked(const QList<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points) override;
    void OnRegionStarted() override { removeOutlineComp(); }

signals:
    void imageArrayChanged();

private:
    void startTool(ToolMode mode);
    void setToolMode(ToolMode mode);
    void resizeHoleBox(double length, double width, double height);
    void onRegionPicked(const QList<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points);
    void createCoverComp(int height);
    void createFlattenComp();
    void createBorderComp(ToolMode mode, float height);
    void createHoleComp();
    void createWaterComp();
    void removeOutlineComp();
    void loadHoleImages();

    QString m_outlineGuid;
    QString m_createdGuid;
    ToolMode m_toolMode = NoTool;
    bool m_hasWall = false;
    int m_holeTarget = 0;
    QStringList m_holeImages;
    int m_imageIndex = 0;
};

}  // namespace Terrix
