#pragma once

#include "platform/engine/Materials.h"

namespace Unigine {
namespace detail {

// Materials named in calls: by name, then by GUID text.
inline Ptr<Material> findMaterialByText(const char* text) {
    if (!text || !*text) return {};
    Ptr<Material> found = Materials::get()->findMaterial(text);
    if (found) return found;
    UGUID guid;
    if (guid.setString(text)) found = Materials::get()->findMaterialByGUID(guid);
    return found;
}

// Materials named in files: by GUID, then by name.
inline Ptr<Material> findMaterialByReference(const char* text) {
    if (!text || !*text) return {};
    UGUID guid;
    Ptr<Material> found;
    if (guid.setString(text)) found = Materials::get()->findMaterialByGUID(guid);
    return found ? found : Materials::get()->findMaterial(text);
}

}  // namespace detail
}  // namespace Unigine
