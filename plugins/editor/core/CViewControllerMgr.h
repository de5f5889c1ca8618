#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "framework/kernel/IMgrObject.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/IController.h"

class QQmlContext;

namespace Terrix {

// "VIEWCONTROLLER_MGR", the QML context property `viewController`: creates
// the controllers of the tab's project mode, owns them, hands them out by
// class and drives their lifecycle; offers QML the moves of the selection.
class CViewControllerMgr : public QObject, public QORA::IMgrObject {
    Q_OBJECT

public:
    using EProjMode = CEditorContextMgr::EProjMode;

    QString GetName() const override;

    // Empties the registry, then creates the controllers of the mode; a second
    // controller of a class replaces the first.
    void createControllers(EProjMode mode);
    // Files a controller made elsewhere under its class, replacing one of that class.
    void addController(const std::shared_ptr<IController>& controller);
    void initContext(QQmlContext* context);
    void init();
    void onProjectReady();
    void onProjectClosed();
    void onProjectSaved();
    // After the data of the project were written.
    void onProjectWritten();
    // Before the data of the project are written.
    void onSavingProject(const QString& guid);

    // The controller of class T, or null.
    template <class T>
    T* getController() const {
        for (const auto& group : m_controllers) {
            const auto found = group.second.find(std::type_index(typeid(T)));
            if (found != group.second.end()) return dynamic_cast<T*>(found->second.get());
        }
        return nullptr;
    }
    // Every controller, group by group.
    template <class Visit>
    void forEachController(Visit visit) const {
        for (const auto& group : m_controllers)
            for (const auto& entry : group.second) visit(*entry.second);
    }

    Q_INVOKABLE void flyToSelectComp();
    Q_INVOKABLE void rePosSelectComp();
    Q_INVOKABLE void landingComp();
    Q_INVOKABLE void importExternalSource(int sourceType);

private:
    template <class T>
    void Create();
    // OnProjectReady or OnProjectClosed to the controllers that take it, in their order.
    void Broadcast(void (IController::*call)());

    // All controllers are filed under one group.
    static constexpr quint8 kGroup = 5;
    std::map<quint8, std::unordered_map<std::type_index, std::shared_ptr<IController>>> m_controllers;
};

}  // namespace Terrix
