/*
 * Holds the process-wide set of editor links and wraps two of them so that their callers need not
 * test for an unset link.
 */
#include "plugins/editor/comptree/EditorLinks.h"

#include "framework/kernel/IMemento.h"

namespace Terrix {

SEditorLinks& EditorLinks() {
    static SEditorLinks links;
    return links;
}

QString CurrentProjectGuid() {
    const auto& current = EditorLinks().currentProjectGuid;
    return current ? current() : QString();
}

void PushMemento(QORA::IMemento* memento) {
    const auto& push = EditorLinks().pushMemento;
    if (push)
        push(memento);
    else
        delete memento;
}

}  // namespace Terrix
