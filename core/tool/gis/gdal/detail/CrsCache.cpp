/*
 * Turns definition texts into PROJ reference systems, asking PROJ only once for a text it keeps. A
 * text first passes the form checks and is then looked up under the lock; a miss is made in the
 * cache's own context, which is created on first use, and stored. The caller gets a clone bound to
 * its own context, so the stored object stays with the cache until the destructor.
 */
#include "core/tool/gis/gdal/detail/CrsCache.h"

#include <algorithm>
#include <cctype>

namespace ZKSmartTool::detail {
namespace {

// Only `text` is lowered, so `prefix` has to be given in lower case.
bool startsWithNoCase(const std::string& text, const char* prefix)
{
    for (std::size_t i = 0; prefix[i] != '\0'; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// "AUTH:CODE": an authority name, then a code of letters, digits, "_", "." or "-".
bool isAuthorityCode(const std::string& text)
{
    // Only the first colon separates, so "urn:ogc:def:crs:EPSG::4326" fails on its later colons
    // and is left to isOgcName.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    if (!std::all_of(text.begin(), text.begin() + colon, isWordCharacter)) return false;
    return std::all_of(text.begin() + colon + 1, text.end(), [](char c) { return isWordCharacter(c) || c == '.' || c == '-'; });
}

// An OGC URN or URL of a definition: letters, digits and the separators only.
bool isOgcName(const std::string& text)
{
    if (!startsWithNoCase(text, "urn:ogc:def:") && !startsWithNoCase(text, "http://www.opengis.net/def/") &&
        !startsWithNoCase(text, "https://www.opengis.net/def/"))
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return isWordCharacter(c) || c == ':' || c == '.' || c == '/' || c == '-'; });
}

// WKT: a keyword, then its bracket.
bool isWkt(const std::string& text)
{
    const auto keywordEnd = std::find_if_not(text.begin(), text.end(), isWordCharacter);
    if (keywordEnd == text.begin() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    const auto bracket = std::find_if_not(keywordEnd, text.end(), [](char c) { return c == ' ' || c == '\t'; });
    return bracket != text.end() && (*bracket == '[' || *bracket == '(');
}

}  // namespace

bool HasCrsDefinitionForm(const std::string& definition)
{
    const std::size_t start = definition.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return false;
    const std::size_t end = definition.find_last_not_of(" \t\r\n");
    const std::string text = definition.substr(start, end - start + 1);
    return text[0] == '+' || text[0] == '{' || startsWithNoCase(text, "proj=") || isAuthorityCode(text) ||
           isOgcName(text) || isWkt(text);
}

CrsCache::CrsCache(Make make) : make_(std::move(make)) {}

CrsCache::~CrsCache()
{
    // The kept objects were made in context_, so they go before it.
    for (const auto& [text, crs] : made_) proj_destroy(crs);
    if (context_ != nullptr) proj_context_destroy(context_);
}

PJ* CrsCache::Create(PJ_CONTEXT* context, const std::string& definition)
{
    if (!HasCrsDefinitionForm(definition)) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (context_ == nullptr) {
        context_ = proj_context_create();
        if (context_ == nullptr) return nullptr;
        proj_log_level(context_, PJ_LOG_NONE);
    }
    // The key is the text exactly as given, not the trimmed one that was checked: " EPSG:4326" and
    // "EPSG:4326" take two entries.
    auto found = made_.find(definition);
    if (found == made_.end()) {
        // With the cache full the object is made in the caller's own context, so it needs no
        // clone.
        if (made_.size() >= kMaxTexts) return make_(context, definition);
        // A refusal is stored as null too, which saves asking PROJ again.
        found = made_.emplace(definition, make_(context_, definition)).first;
    }
    return found->second == nullptr ? nullptr : proj_clone(context, found->second);
}

}  // namespace ZKSmartTool::detail
