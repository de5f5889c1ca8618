/*
 * Remembers selected wrappers as pairs of key and raw pointer, which keep no wrapper alive. Clear
 * therefore asks the registry about each pair before it calls into the wrapper.
 */
#include "plugins/engine/comp/CompSelection.h"

#include "plugins/engine/comp/CompRegistry.h"

namespace QORA {
namespace UNIGINE {

void CompSelection::Note(const QString& key, IComp* comp, bool selected)
{
    if (selected)
        m_selected.emplace(key, comp);
    else
        m_selected.erase({key, comp});
}

void CompSelection::Clear(const CompRegistry& registry)
{
    // Taken out first: each deselection is noted back here.
    std::set<std::pair<QString, IComp*>> selected;
    // An erase made by Note then meets the emptied member, not the set being iterated.
    selected.swap(m_selected);
    for (const auto& [key, comp] : selected)
        if (registry.Holds(key, comp) && comp->IsSelected()) comp->SetSelected(false);
}

bool CompSelection::IsNoted(const QString& key, IComp* comp) const
{
    return m_selected.count({key, comp}) != 0;
}

}  // namespace UNIGINE
}  // namespace QORA
