#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

#include "plugins/editor/core/IController.h"
#include "plugins/engine/api/ICompObserver.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

namespace ZKSmartDB {
class CZKDBMod;
}

namespace Terrix {

class CModelData;

// "sceneModel": the palette of what can be placed into the current project:
// water, masks and the project's model templates, each with the number of
// components that use it; it imports templates and starts the placing tools.
class CSceneModel : public QObject,
                    public IController,
                    public QORA::UNIGINE::IProjectObserver,
                    public QORA::UNIGINE::ICompObserver {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> models READ models NOTIFY modelChanged)

public:
    CSceneModel();
    ~CSceneModel() override;

    // The entries in order: water, mask, then the templates.
    QList<QObject*> models() const;

    void InitContext(QQmlContext* context) override;
    void Init() override;

    // Selects the template's entry in the palette and places the template where the user clicks.
    void startPlacing(const QString& uid);

    Q_INVOKABLE void importModel(QString file, QString name);
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE void updateName(int index, QString name);
    Q_INVOKABLE void createComp(int index);
    Q_INVOKABLE void cancleCreate(int index);
    Q_INVOKABLE void updateSceneModel();
    Q_INVOKABLE void updateSceneModelWithComID(QString compID);

    void OnEngineSceneImported(const QString& projGuid) override;
    void OnCompAdded(const QString& projGuid, const QStringList& guids) override;
    void OnCompsCloned(const QString& projGuid, const QStringList& sourceGuids) override;
    void OnCompsRemoved(const QString& projGuid, const QStringList& guids) override;
    void OnCompsWithdrawn(const QString& projGuid, const QStringList& guids) override;
    void OnCompsRecovered(const QString& projGuid, const QStringList& guids) override;

signals:
    void modelChanged();

private:
    // Destroys every entry and starts again with water and mask.
    void resetEntries();
    CModelData* templateEntry(ZKSmartDB::CZKDBMod& mod);
    void countWater();
    void countMasks();
    void countAdded(const QString& projGuid, const QStringList& guids);
    bool isTemplateIndex(int index) const { return index > 1 && index < int(m_models.size()); }

    // Children of this object, in display order.
    std::vector<CModelData*> m_models;
    bool m_observing = false;
};

}  // namespace Terrix
