#pragma once

#include <QMap>
#include <QString>

#include <mutex>

#include "framework/utility/ISubject.h"
#include "plugins/engine/api/ICompVisibleMgr.h"

namespace QORA {
namespace UNIGINE {

class ICompMgr;
class IServerProjectModel;

// The visibility by type of one project's components, over the component
// manager. The recorded types are filled on the project's loading thread and
// read on the UI thread, so they are kept under a mutex.
class CNWCompVisibleMgr : public ICompVisibleMgr, public NWUTILITY::ISubject<ICompVisibleObserver> {
public:
    // The owner embeds this object and outlives it.
    explicit CNWCompVisibleMgr(IServerProjectModel* owner) : m_owner(owner) {}

    void InitVisibility() override;
    // Every recorded type keeps its value; only the switch changes.
    void SetAllVisible(bool visible) override;
    int IsAllVisible() override;
    void ApplyVisibility(bool visible) override;
    void SetCompVisible(const QString& type, bool visible) override;
    bool IsCompVisible(const QString& type) override;
    QMap<QString, bool> GetVisibilityMap() override;
    void SetCompsVisible(const QStringList& guids, bool visible) override;
    void AddObserver(ICompVisibleObserver* observer, const int& priority) override;
    void RemoveObserver(ICompVisibleObserver* observer) override;

private:
    static ICompMgr* CompMgr();

    mutable std::mutex m_mutex;
    QMap<QString, bool> m_visible;
    int m_allVisible = 1;
    IServerProjectModel* m_owner;
};

}  // namespace UNIGINE
}  // namespace QORA
