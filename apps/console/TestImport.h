#pragma once

#include <string>

// Setting (environment variable) naming the native model file of the developer
// test import; "\" and "/" separators are both accepted.
inline constexpr char kTestImportFileSetting[] = "ZK_CONSOLE_TEST_ZKG";
inline constexpr char kTestImportFileDefault[] = "E:/cimdata/zkgtest/8#.zkg";

// The file the developer test import reads: the setting's value, or the default.
std::wstring TestImportFile();

// Developer test import of the fixed native model file; does nothing when the
// file is not there. No result and no output.
void RunTestImport();
