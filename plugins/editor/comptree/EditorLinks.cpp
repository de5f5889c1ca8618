#include "plugins/editor/comptree/EditorLinks.h"

namespace Terrix {

SEditorLinks& EditorLinks() {
    static SEditorLinks links;
    return links;
}

QString CurrentProjectGuid() {
    const auto& current = EditorLinks().currentProjectGuid;
    return current ? current() : QString();
}

}  // namespace Terrix
