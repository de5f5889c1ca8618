#pragma once

#include <string>

namespace ZipInterface::detail {

// UTF-8 form of an entry name, from its stored bytes (`raw`) and libzip's
// reading by the zip rules (`strict`: UTF-8 when the entry is flagged or has a
// matching Unicode-path field, else CP437). Unflagged names that are not ASCII
// are read as GB18030 (a superset of GBK, the code page of archives made on
// Chinese-locale systems) when they decode, else as UTF-8 when valid, else as
// CP437.
std::string decodeEntryName(const std::string& raw, const std::string& strict);

// The path an entry name gives below the target folder: "\" read as "/", empty
// and "." parts dropped, no final "/". False, with the reason, for a name that
// is absolute, starts with a drive letter or has a ".." part.
bool entryRelativePath(const std::string& name, std::string& path, std::string& reason);

}  // namespace ZipInterface::detail
