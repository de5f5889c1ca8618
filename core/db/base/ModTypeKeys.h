/*
 * Names the kinds of scene object by text keys and tells the streaming kinds from the rest, so
 * that callers share one spelling and one list. A key added here counts as an ordinary object
 * until IsProviderType names it too.
 */
#pragma once

// The type keys of the scene objects, compared exactly (case and length).
#include <string>

namespace ZKSmartDB::ModType {

inline constexpr const wchar_t* kMesh = L"MESH";
inline constexpr const wchar_t* kRes = L"RES";
inline constexpr const wchar_t* kCluster = L"CLUSTER";
inline constexpr const wchar_t* kLodMesh = L"LODMESH";
inline constexpr const wchar_t* kSkeletalMesh = L"SKELETALMESH";
inline constexpr const wchar_t* kDomeScreen = L"DOME_SCREEN";
inline constexpr const wchar_t* kLine = L"LINE";
inline constexpr const wchar_t* kPrimitives = L"PRIMITIVES";
inline constexpr const wchar_t* kRegion = L"REGION";
inline constexpr const wchar_t* kVirObj = L"VIROBJ";
inline constexpr const wchar_t* kWaterMesh = L"WATERMESH";
inline constexpr const wchar_t* kProjProvider = L"PROJ_PROVIDER";
inline constexpr const wchar_t* k3DTiles = L"3D_TILES";
inline constexpr const wchar_t* kI3sProvider = L"I3S_PROVIDER";
inline constexpr const wchar_t* kTileProvider = L"TILE_PROVIDER";
inline constexpr const wchar_t* kZKTileProvider = L"ZKTILE_PROVIDER";
inline constexpr const wchar_t* kQxsyMesh = L"QXSYMESH";
inline constexpr const wchar_t* kI3sMesh = L"I3SMESH";
inline constexpr const wchar_t* kTileMesh = L"TILEMESH";

// The streaming providers, which draw through child assemblies and follow the camera.
inline bool IsProviderType(const std::wstring& type)
{
    // The list decides, not the spelling: "3D_TILES" is a provider though its key does not say so,
    // while "TILEMESH" and "I3SMESH" are not. An empty type gives false.
    return type == k3DTiles || type == kI3sProvider || type == kTileProvider || type == kProjProvider ||
           type == kZKTileProvider;
}

}  // namespace ZKSmartDB::ModType
