#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace QORA {
namespace UNIGINE {

// What the visibility manager of a project tells; empty by default.
class ICompVisibleObserver {
public:
    virtual void OnAllVisibleChanged(bool /*visible*/) {}
    virtual void OnCompVisibleChanged(const QString& /*type*/, bool /*visible*/) {}
    virtual ~ICompVisibleObserver() = default;
};

// The visibility of a project's components by component type, with an
// all-visible switch. Filled when the project's components have loaded; used
// on the UI thread after the project manager's OnProjectLoaded.
class ICompVisibleMgr {
public:
    // Records every component type of the project as visible.
    virtual void InitVisibility() = 0;
    virtual void SetAllVisible(bool visible) = 0;
    virtual int IsAllVisible() = 0;
    // Shows or hides the project's BIM-mode components.
    virtual void ApplyVisibility(bool visible) = 0;
    // Shows or hides the components of the type and records it.
    virtual void SetCompVisible(const QString& type, bool visible) = 0;
    // False for a type that is not recorded.
    virtual bool IsCompVisible(const QString& type) = 0;
    virtual QMap<QString, bool> GetVisibilityMap() = 0;
    // A component of a type recorded follows its type, any other follows visible.
    virtual void SetCompsVisible(const QStringList& guids, bool visible) = 0;
    // An observer added twice keeps its first priority; lower priorities hear first.
    virtual void AddObserver(ICompVisibleObserver* observer, const int& priority) = 0;
    virtual void RemoveObserver(ICompVisibleObserver* observer) = 0;
    virtual ~ICompVisibleMgr() = default;
};

}  // namespace UNIGINE
}  // namespace QORA
