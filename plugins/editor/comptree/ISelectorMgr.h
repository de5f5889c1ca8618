#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace Terrix {

// What the tree controllers ask of the selection manager "SELECTOR_MGR":
// found by name and cast to this interface, so the trees need not link the
// editor's core.
class ISelectorMgr {
public:
    // A tree's selection changed; selectionModel holds the tree view's QItemSelectionModel.
    virtual void onTreeSelectionChanged(const QVariant& selected, const QVariant& deselected,
                                        const QVariant& selectionModel, bool fromGisTree) = 0;
    virtual void clearComponentTreeSelection() = 0;
    // Selects the components, outlining a BIM-mode component's BIM project in its place.
    virtual void selectExpandingBim(const QStringList& guids) = 0;
    // The VXM project last chosen in the VXM tree; empty after any other selection.
    virtual QString selectedVxmProject() const = 0;
    virtual ~ISelectorMgr() = default;
};

}  // namespace Terrix
