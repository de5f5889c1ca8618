#pragma once

// One running engine with the managers the system works through. The caller
// that created a context owns it and deletes it through the virtual destructor.
#include <map>
#include <string>
#include <vector>

#include "core/tool/geometry/PyramidRecords.h"

namespace ZKSmartUnigine {

class IZKUNEarth;
class IZKUNEngineMgr;
class IZKUNImageMgr;
class IZKUNSceneManager;
class CZKUNGraph;

// Implemented by clients; the base bodies do nothing.
class IZKUNContextObserver {
public:
    // A loaded world has been set up.
    virtual void OnWorldLoaded() {}
    // Once per frame, after the managers' per-frame steps.
    virtual void OnUpdate() {}
    // The context is being deleted, its engine still running; it is not to be
    // called once this returns.
    virtual void OnContextDestroyed() {}
    virtual ~IZKUNContextObserver() = default;
};

class IZKUNContext {
public:
    // Starts the engine without a host window; the arguments reach the engine unchanged.
    virtual bool StartEngine(int argc, char** argv) = 0;
    virtual IZKUNEarth* GetEarth() = 0;
    virtual IZKUNEngineMgr* GetEngineMgr() = 0;
    virtual IZKUNSceneManager* GetSceneManager() = 0;
    // The cache of named images, cleared at every world load.
    virtual IZKUNImageMgr* GetImageMgr() = 0;
    // Loads "<data path><name>.world" at the next engine update; nothing when the file is missing.
    virtual void LoadWorld(const std::wstring& name) = 0;
    // Object-manager layers: "<folder>/objmgr.node" below the data path, shown under "objmgr".
    virtual bool LoadObjMgrNode(const std::wstring& folder) = 0;
    virtual void UnloadObjMgrNode(const std::wstring& folder) = 0;
    virtual bool IsObjMgrNodeLoaded(const std::wstring& folder) = 0;
    virtual void SetSplashFlag(bool flag) = 0;
    // Runs the per-frame hook now, in addition to the engine's own run of it.
    virtual void Update() = 0;
    // Packs the graphs' nodes into "<folder>/<new GUID>.node" below the data
    // path, with copies of everything they reference. False for no graphs, a
    // graph without a node, a folder that is empty, absolute or climbs out with
    // "..", or a file that could not be written.
    virtual bool PackNodeFile(const std::vector<CZKUNGraph>& graphs, const std::wstring& folder) = 0;
    // Writes the dataset's features as engine files into "<target>/<folder>/":
    // extruded blocks with labels and colour materials. False, with the reason
    // in the engine log, when nothing usable is written.
    virtual bool ImportVectorDataset(const std::wstring& datasetPath, const std::wstring& target,
                                     const std::wstring& folder) = 0;
    // Writes one static mesh object per object (named by names, one per
    // object) as engine files into "<target>/<folder>/"; engineNormals makes
    // the engine compute the normals. False, with the reason in the engine log,
    // when the export is refused or a file or the move fails.
    virtual bool ExportModel(
        const std::vector<std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>>& objects,
        const std::vector<std::wstring>& names, const std::wstring& target, const std::wstring& folder,
        bool engineNormals) = 0;
    // Adds the world-space triangles of the mesh file's surfaces, grouped by
    // visible range, on/off state and material. False when the file gives no object.
    virtual bool BuildMeshFromModel(
        const std::wstring& path,
        std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>& surfaces) = 0;
    // Observers are not owned; each is registered at most once.
    virtual void AddObserver(IZKUNContextObserver* observer) = 0;
    virtual void RemoveObserver(IZKUNContextObserver* observer) = 0;
    // A white test quad at the origin; hiding it only switches the sky to mode 0.
    virtual void ShowTestLine() = 0;
    virtual void HideTestLine() = 0;
    virtual void DoNothing() = 0;
    // The text and a line feed, as an ordinary engine log message.
    virtual void LogMessage(const std::wstring& text) = 0;
    virtual ~IZKUNContext() = default;
};

}  // namespace ZKSmartUnigine
