#pragma once

// The item maps of the home page's organisation and project tree, one per row,
// read by the tree view key by key.
#include <QVariantMap>

#include "framework/sdk/SDKProjectRecords.h"
#include "plugins/home/ServerProjRecords.h"

namespace HalvoEditor {

// An organisation node; its children are not visited.
QVariantMap MakeOrgNodeItem(const HalvoSDK::TOrgNode& node);
QVariantMap MakeServerProjItem(const TServerProj& project);

}  // namespace HalvoEditor
