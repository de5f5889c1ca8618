#pragma once

#include <QString>

#include <functional>
#include <set>
#include <string>

#include "plugins/biz/ISceneManipulatorMgr.h"

namespace Terrix {

// Moves the selected components (not folders) with each drag step; the
// component observers hear "before" on the first step of a drag.
class CBimProjManipulatorProcess : public BIZHUB::IManipulatorProcess {
public:
    // The centre of the selection's box.
    CZKIMTransf GetTransform(const std::set<std::wstring>& ids) override;
    void OnTransforming(bool first, CZKIMTransf delta) override;
    void OnTransformEnd(CZKIMTransf) override {}
    // Selects the ids when there are any; then becomes the gizmos' process until the next selection change.
    void Attach(const std::set<std::wstring>& ids);
};

// Moves a VXM project as a whole by its BIM placement in the current project.
class CVxmProjManipulatorProcess : public BIZHUB::IManipulatorProcess {
public:
    // The centre of the project's BIM box; the identity without one.
    CZKIMTransf GetTransform(const std::set<std::wstring>& ids) override;
    void OnTransforming(bool first, CZKIMTransf delta) override;
    void OnTransformEnd(CZKIMTransf) override {}
    void Attach(const QString& projectGuid);

private:
    QString m_projectGuid;
};

// Stands on one component and hands each drag step to a callback.
class CTranslatorManipulatorProcess : public BIZHUB::IManipulatorProcess {
public:
    using Callback = std::function<void(const CZKIMTransf&)>;

    // The component's transform (the centre of its box when the scene object carries the placement);
    // the identity without a component.
    CZKIMTransf GetTransform(const std::set<std::wstring>& ids) override;
    void OnTransforming(bool first, CZKIMTransf delta) override;
    void OnTransformEnd(CZKIMTransf) override {}
    // Becomes the gizmos' process and shows the gizmo of the current kind on the component.
    void Attach(const QString& compGuid, int mode);
    void SetMode(int mode);
    void SetCallback(Callback callback) { m_callback = std::move(callback); }

private:
    void ShowOnComp();

    Callback m_callback;
    int m_mode = 0;
    QString m_compGuid;
};

}  // namespace Terrix
