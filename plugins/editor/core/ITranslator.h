#pragma once

#include <QString>

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace Terrix {

// Moves one component with all its members, can show one member as the
// datum, records the transforms for undo and can put them back.
class ITranslator {
public:
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;

    // Dims the scene around the component; false for empty text.
    virtual bool Begin(const QString& guid) = 0;
    // Restores the look and selects the component.
    virtual void End() = 0;
    virtual void EndAndShow(const QString& guid) = 0;
    // Records the undo step, then ends.
    virtual void Commit() = 0;
    virtual void RestoreLook() = 0;
    // False unless the GUID is the component or one of its members.
    virtual bool SetDatumComp(const QString& guid) = 0;
    // Records the start transforms, then applies t.
    virtual void Transform(const CZKIMTransf& t) = 0;
    // Applies t about the point, recording nothing.
    virtual void TransformAtPoint(const CZKIMPosition& point, const CZKIMTransf& t) = 0;
    // Puts the recorded transforms back and moves the camera to the component.
    virtual void Revert() = 0;
    // One undone-able move of the component with its members.
    virtual void TransformOnce(const QString& guid, const CZKIMTransf& t) = 0;
    virtual void SetComps(const QString& guid) = 0;
    virtual void PushUndoRecord() = 0;
    virtual ~ITranslator() = default;
};

}  // namespace Terrix
