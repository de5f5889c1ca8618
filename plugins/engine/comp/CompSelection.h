#pragma once

// The components set selected and not deselected since, by registry key. Not
// locked: its owner's lock is held around every use.
#include <QString>

#include <set>
#include <utility>

#include "plugins/engine/api/IComp.h"

namespace QORA {
namespace UNIGINE {

class CompRegistry;

class CompSelection {
public:
    void Note(const QString& key, IComp* comp, bool selected);
    // Deselects the noted components that the registry still holds under
    // their key; one that has left it is passed over, not touched.
    void Clear(const CompRegistry& registry);
    bool IsNoted(const QString& key, IComp* comp) const;

private:
    std::set<std::pair<QString, IComp*>> m_selected;
};

}  // namespace UNIGINE
}  // namespace QORA
