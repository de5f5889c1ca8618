#pragma once

#include "plugins/engine/api/INWPropertyInfo.h"

namespace QORA {
namespace UNIGINE {

class IServerProjectModel;

// The property catalogue of one project, read from the project's "config" text.
class CNWPropertyInfo : public INWPropertyInfo {
public:
    // owner keeps the project; it is borrowed and outlives this object.
    explicit CNWPropertyInfo(IServerProjectModel* owner);

    void Load() override;
    QList<SPropertyGroup>* GetGroups() override;
    bool FindGroup(const QString& sysName, SPropertyGroup& out) override;
    bool FillModel(QStandardItemModel* model) override;

private:
    QList<SPropertyGroup> m_groups;
    IServerProjectModel* m_owner;
};

}  // namespace UNIGINE
}  // namespace QORA
