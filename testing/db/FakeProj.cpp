/*
 * Builds the fake project's folder and project row on disk and passes its errors on to the
 * manager.
 */
#include "testing/db/FakeProj.h"

namespace ZKSmartDB::testing {

namespace {

std::wstring withoutTrailingSlash(std::wstring path)
{
    while (!path.empty() && path.back() == L'/')
        path.pop_back();
    return path;
}

}  // namespace

// Both initialisers start from the parameter, because resMgr is declared, and so built, before
// rootDir_.
FakeProj::FakeProj(IZKDBProjMgr* mgr, const SZKFTGuid& guid, const std::wstring& rootDir)
    : resMgr(withoutTrailingSlash(rootDir)), mgr_(mgr), guid_(guid), rootDir_(withoutTrailingSlash(rootDir))
{
    store.Init(this);
    store.CreateProjDir();
    // An opened project has its project row; the fake's is clean.
    Json row;
    // A row left by an earlier project on the same folder is kept as it is.
    if (!store.ReadRow(KIND_PROJ, guid_, row)) {
        row[L"id"] = guid_.GetText();
        row[L"type"] = type;
        row[L"name"] = name;
        store.WriteServerRow(KIND_PROJ, row);
    }
}

void FakeProj::SetLastError(const std::wstring& text)
{
    static_cast<ProjMgrInternal*>(mgr_)->SetLastError(text);
}

}  // namespace ZKSmartDB::testing
