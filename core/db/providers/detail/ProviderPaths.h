#pragma once

// Paths of the streaming providers: what a tileset or a layer document names
// becomes a file below the provider's own folder and a request below its base
// URL, and never anything outside either.
#include <string>

namespace ZKSmartDB {

// Resolves a tile's content URI against the folder of its tileset (relative
// to the provider folder, "" for the main tileset, "/" separators and no
// leading or trailing "/"). Backslashes count as separators; "." segments,
// empty segments, a query and a fragment are dropped, and each ".." removes
// the folder before it. False, resolved untouched, for an empty URI, one
// with a scheme ("name:" before the first "/"), an absolute path, a NUL, or
// more ".." than folders: such a URI would leave the provider's folder.
bool ResolveContentPath(const std::wstring& uri, const std::wstring& baseDir, std::wstring& resolved);

// The folder part of a resolved content path ("" for a file at the top).
std::wstring ContentDir(const std::wstring& resolved);

// The request for an I3S document: the path without its extension (from the
// last "." of its last segment) or without its last segment (from the last
// "/"); the whole path when there is nothing to cut.
std::wstring CutAtExtension(const std::wstring& path);
std::wstring CutAtLastSegment(const std::wstring& path);

// The folder an add-layer operation gives a provider: "/" + project folder +
// "/" + word + "/" + provider GUID text (no trailing separator).
std::wstring ProviderFolder(const std::wstring& projFolder, const std::wstring& word, const std::wstring& guidText);

// True when path (with or without a trailing "/") is exactly that folder;
// only such a folder is the provider's to delete.
bool IsProviderFolder(const std::wstring& path, const std::wstring& projFolder, const std::wstring& word,
                      const std::wstring& guidText);

}  // namespace ZKSmartDB
