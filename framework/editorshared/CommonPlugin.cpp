#include "framework/editorshared/CommonPlugin.h"

#include <QtGlobal>

#include "framework/editorshared/CommonConfig.h"

// Q_INIT_RESOURCE must be used outside a namespace.
static void registerEditorSharedResources() { Q_INIT_RESOURCE(EditorShared); }

namespace EditorShared {

void CommonPlugin::init() {
    registerEditorSharedResources();
    CommonConfig::getInstance().initCommonConfig();
}

void CommonPlugin::unInit() {}

}  // namespace EditorShared
