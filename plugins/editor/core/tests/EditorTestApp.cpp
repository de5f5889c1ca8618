/*
 * Keeps the X server and the result of its single start in function statics that later calls
 * reuse.
 */
#include "plugins/editor/core/tests/EditorTestApp.h"

#include <memory>

#include "testing/XvfbServer.h"
#include "testing/qt/QtTestApp.h"

bool editorTestApp(std::string& reason) {
    static std::unique_ptr<XvfbServer> xvfb;
    static std::string failure;
    // The pointer stays set after a failed start, so later calls return the first failure instead
    // of trying again.
    if (!xvfb) {
        xvfb = std::make_unique<XvfbServer>();
        qtTestAppOnXvfb(*xvfb, failure, "800x600x24");
    }
    reason = failure;
    return failure.empty();
}
