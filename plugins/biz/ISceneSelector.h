#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <set>
#include <string>

#include "platform/geomodel/CZKIMBoundingBox.h"

namespace QORA {
namespace UNIGINE {
class IComp;
}
}  // namespace QORA

namespace BIZHUB {

// Told of the selection; empty by default.
class ISelectObserver {
public:
    virtual void OnSelecting(const std::set<std::wstring>& /*requested*/) {}
    virtual void OnSelectionChanged(const std::set<std::wstring>& /*selection*/) {}
    virtual void OnSelectionUnchanged() {}
    // A virtual object (a billboard's image) was clicked; its id.
    virtual void OnVirObjPicked(const std::wstring& /*id*/) {}
    virtual ~ISelectObserver() = default;
};

// The component selection of the tab. Ids are component GUID texts; a
// component of a group is selected as its group. Observers hear only while
// the selector is enabled. UI thread.
class ISceneSelector {
public:
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    // True keeps the component out of the selection.
    using SelectFilter = std::function<bool(QORA::UNIGINE::IComp*)>;

    // 0 click selection, 1 rectangle selection, 2 none.
    virtual void SetSelectMode(int mode) = 0;
    virtual int GetSelectMode() = 0;
    // Free text, cleared by every selection call.
    virtual void SetSelectTag(const QString& tag) = 0;
    virtual QString GetSelectTag() = 0;
    // Stores the ids as they are: no filter, no groups, no highlight.
    virtual void SetSelection(const std::set<std::wstring>& ids) = 0;
    // Selects the ids and highlights outlineIds only.
    virtual void SelectCompsWithOutline(const std::set<std::wstring>& ids,
                                        const std::set<std::wstring>& outlineIds) = 0;
    virtual void SelectComps(const std::set<std::wstring>& ids) = 0;
    // The engine's selection as ids.
    virtual void GetSelection(std::set<std::wstring>& out) = 0;
    // The engine's selection, grouped components as their group.
    virtual void GetSelectedGroups(std::set<std::wstring>& out) = 0;
    // The engine's selection and the groups of its components.
    virtual void GetSelectedCompsAndGroups(std::set<std::wstring>& out) = 0;
    // Whether the last selection held a component of a model, 3D Tiles or DWG project.
    virtual bool HasModelComp() = 0;
    // Whether the last selection held a component of a tile kind.
    virtual bool HasTileComp() = 0;
    // Disabling clears the selection, silently.
    virtual void SetEnable(bool enable) = 0;
    // Filters run in name order; an empty name or an empty filter is not kept.
    virtual void AddSelectFilter(const QString& name, SelectFilter filter) = 0;
    virtual void RemoveSelectFilter(const QString& name) = 0;
    virtual SelectFilter GetSelectFilter(const QString& name) = 0;
    virtual void ClearSelectFilters() = 0;
    // Grows box by the boxes of the stored selection.
    virtual void GetSelectionBox(CZKIMBoundingBox& box) = 0;
    // Appends the stored ids that are components but not folders.
    virtual void GetSelectedCompIds(QList<QString>& out) = 0;
    virtual void AddSelectObserver(ISelectObserver* observer) = 0;
    virtual void RemoveSelectObserver(ISelectObserver* observer) = 0;
    // A click at the render-widget point.
    virtual void PickAt(const QPoint& point) = 0;
    virtual ~ISceneSelector() = default;
};

}  // namespace BIZHUB

Q_DECLARE_INTERFACE(BIZHUB::ISceneSelector, "ISceneSelector")
