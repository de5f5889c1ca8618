#pragma once

#include <string>

// Checks made before a long conversion, so that an output that cannot be
// written fails at once. Paths in the ANSI code page; each answer is empty
// when the output can be written, else the reason.

inline constexpr const wchar_t* kOutputFileExists = L"the output file exists already";

// A new file at `path`: tried by making it and removing it again.
std::wstring NewFileFault(const std::string& path);
// A file inside the existing folder `folder`: tried with a temporary file.
std::wstring FolderWriteFault(const std::string& folder);
