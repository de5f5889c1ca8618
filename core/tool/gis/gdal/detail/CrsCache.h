#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include <proj.h>

namespace ZKSmartTool::detail {

// Whether a definition has a form PROJ reads without searching its database
// by name (a search costs seconds): a PROJ string ("+proj=…", "proj=…"), an
// authority code ("EPSG:4326", "urn:ogc:def:crs:EPSG::4326"), WKT
// ("PROJCS[…", "GEOGCRS[…") or PROJJSON ("{…").
bool HasCrsDefinitionForm(const std::string& definition);

// The reference systems PROJ made from definition texts, each made once in a
// context of the cache's own and handed out as copies for the caller's
// context (PROJ shares their immutable content, so the copies may serve other
// threads). Texts without a definition's form are refused without asking PROJ.
class CrsCache
{
public:
    // Makes a reference system from a definition in the context: null when PROJ refuses it.
    using Make = std::function<PJ*(PJ_CONTEXT* context, const std::string& definition)>;
    // At most this many texts are kept; others are made each time.
    static constexpr std::size_t kMaxTexts = 256;

    explicit CrsCache(Make make);
    ~CrsCache();
    CrsCache(const CrsCache&) = delete;
    CrsCache& operator=(const CrsCache&) = delete;

    // A reference system for the definition in `context`, which the caller
    // destroys; null when the text has no definition's form or PROJ refused it.
    // Safe from any thread.
    PJ* Create(PJ_CONTEXT* context, const std::string& definition);

private:
    Make make_;
    std::mutex mutex_;
    PJ_CONTEXT* context_ = nullptr;  // of the kept objects
    std::unordered_map<std::string, PJ*> made_;  // null for a text PROJ refused
};

}  // namespace ZKSmartTool::detail
