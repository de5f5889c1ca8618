#pragma once

#include <QObject>
#include <QPoint>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "plugins/biz/ISceneSelector.h"

namespace ZKSmartUnigine {
class IZKUNSceneManager;
}

namespace QORA::UNIGINE {
class ICompMgr;
class IUnigineContextMgr;
}  // namespace QORA::UNIGINE

namespace BIZHUB {

class CRectSelectJob;

// The tab's component selection over the engine's picks: filters, groups,
// highlight through the component manager, observers. Needs the engine
// context when it is made; without it the engine queries answer nothing.
class CSceneSelector : public QObject, public ISceneSelector {
    Q_OBJECT
    Q_INTERFACES(BIZHUB::ISceneSelector)
public:
    CSceneSelector();
    ~CSceneSelector() override;

    void SetSelectMode(int mode) override;
    int GetSelectMode() override;
    void SetSelectTag(const QString& tag) override;
    QString GetSelectTag() override;
    void SetSelection(const std::set<std::wstring>& ids) override;
    void SelectCompsWithOutline(const std::set<std::wstring>& ids, const std::set<std::wstring>& outlineIds) override;
    void SelectComps(const std::set<std::wstring>& ids) override;
    void GetSelection(std::set<std::wstring>& out) override;
    void GetSelectedGroups(std::set<std::wstring>& out) override;
    void GetSelectedCompsAndGroups(std::set<std::wstring>& out) override;
    bool HasModelComp() override;
    bool HasTileComp() override;
    void SetEnable(bool enable) override;
    void AddSelectFilter(const QString& name, SelectFilter filter) override;
    void RemoveSelectFilter(const QString& name) override;
    SelectFilter GetSelectFilter(const QString& name) override;
    void ClearSelectFilters() override;
    void GetSelectionBox(CZKIMBoundingBox& box) override;
    void GetSelectedCompIds(QList<QString>& out) override;
    void AddSelectObserver(ISelectObserver* observer) override;
    void RemoveSelectObserver(ISelectObserver* observer) override;
    void PickAt(const QPoint& point) override;

public slots:
    void onEscClick();
    void onSelect(bool bClickSelect, QPoint ptBegin, QPoint ptEnd);
    void onCtrlSelect(bool bClickSelect, QPoint ptBegin, QPoint ptEnd);

private:
    // Clears the tag and the flags, and tells of the request.
    void BeginSelection(const std::set<std::wstring>& ids);
    void SelectComps(QORA::UNIGINE::ICompMgr* compMgr, const std::set<std::wstring>& ids);
    std::set<std::wstring> Filtered(QORA::UNIGINE::ICompMgr* compMgr, std::set<std::wstring> ids);
    // Groups replace their members; highlight, when given, gets what to highlight.
    std::set<std::wstring> Expanded(QORA::UNIGINE::ICompMgr* compMgr, const std::set<std::wstring>& ids,
                                    std::set<QString>* highlight);
    // Whether a virtual object lies under the point; its observers are told.
    bool PickedVirObj(QORA::UNIGINE::IUnigineContextMgr* contextMgr, const QPoint& point);
    template <class F>
    void Notify(F&& call);

    std::set<std::wstring> m_selection;
    std::set<ISelectObserver*> m_observers;
    ZKSmartUnigine::IZKUNSceneManager* m_sceneManager = nullptr;
    bool m_enabled = false;
    std::map<QString, SelectFilter> m_filters;
    std::unique_ptr<CRectSelectJob> m_job;
    bool m_hasModelComp = false;
    bool m_hasTileComp = false;
    QString m_tag;
};

}  // namespace BIZHUB
