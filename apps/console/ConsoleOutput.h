#pragma once

#include <string>

// The console's only way to standard output: one line at a time, flushed, so a
// caller reading the pipe sees each line as soon as it is written. The text is
// in the ANSI code page (UTF-8 here).
void PrintLine(const std::string& line);

// The reason of a failure whose fixed line went to standard output, as one
// line on standard error, so that callers reading the output see only the
// fixed line.
void PrintReason(const std::wstring& reason);
