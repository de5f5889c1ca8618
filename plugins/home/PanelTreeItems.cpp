/*
 * Turns organisation nodes and server projects into maps with the same text, image and demo keys,
 * so one tree view can show both. Only organisation nodes carry a type key.
 */
#include "plugins/home/PanelTreeItems.h"

#include "plugins/home/HomeKeys.h"

namespace HalvoEditor {

QVariantMap MakeOrgNodeItem(const HalvoSDK::TOrgNode& node) {
    return {{ITEM_TEXT1, QString::fromStdWString(node.name)},
            {ITEM_TEXT2, QString::fromStdWString(node.id)},
            {ITEM_TYPE, ITEM_ORG_TYPE},
            {ITEM_IMAGE2, QString()},
            {ITEM_IS_DEMO, false},
            {ITEM_IMAGE1, node.isProject ? QStringLiteral("qrc:/images/ic_project.png")
                                         : QStringLiteral("qrc:/images/ic_company.png")}};
}

QVariantMap MakeServerProjItem(const TServerProj& project) {
    QVariantMap item{{ITEM_TEXT1, QString::fromStdWString(project.name)},
                     {ITEM_TEXT2, QString::fromStdWString(project.guid)},
                     {ITEM_IMAGE2, QString()},
                     {ITEM_IS_DEMO, project.isDemo}};
    // Type 1 gets the BIM icon and type 0 the scene icon; for another type the image1 key is
    // absent, not empty.
    if (project.type == 1) item.insert(ITEM_IMAGE1, QStringLiteral("qrc:/images/bar_ic_bim.png"));
    if (project.type == 0) item.insert(ITEM_IMAGE1, QStringLiteral("qrc:/images/bar_ic_scene.png"));
    return item;
}

}  // namespace HalvoEditor
