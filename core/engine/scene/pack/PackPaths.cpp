/*
 * Brings path texts into the packer's uniform form and cuts them into parts. The tool helpers work
 * on wide strings, so most functions widen the UTF-8 text, call a helper and narrow the result
 * again. Comparisons go through PackPathKey on both sides, which is what makes them ignore case.
 */
#include "core/engine/scene/pack/PackPaths.h"

#include <algorithm>

#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartUnigine {

namespace {

std::wstring pathWide(const std::string& text) {
    return CZKTLStrTool::CvtUtf8ToWStr(text);
}
std::string Utf8(const std::wstring& text) {
    return CZKTLStrTool::CvtWStrToUtf8(text);
}

}  // namespace

std::string PackPathText(const std::string& path) {
    std::string text = path;
    // Replacing single bytes is enough: in UTF-8 the byte of "\" never occurs inside a multi-byte
    // character.
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::string PackPathText(const std::wstring& path) {
    return Utf8(CZKTLStrTool::WithForwardSlashes(path));
}

std::string PackPathKey(const std::string& path) {
    std::wstring key = pathWide(path);
    // NormalizePath changes its argument in place, hence the local wide copy.
    CZKTLStrTool::NormalizePath(key);
    return Utf8(key);
}

bool PackPathStartsWith(const std::string& path, const std::string& prefix) {
    return CZKTLStrTool::IsPrefixStr(PackPathKey(path), PackPathKey(prefix));
}

std::string PackPathFolder(const std::string& path) {
    return Utf8(CZKTLFileTool::GetFileDir(pathWide(path)));
}
std::string PackPathFileName(const std::string& path) {
    return Utf8(CZKTLFileTool::GetRealFileName(pathWide(path)));
}
std::string PackPathStem(const std::string& path) {
    return Utf8(CZKTLFileTool::GetPureName(pathWide(path)));
}
std::string PackPathExtension(const std::string& path) {
    return Utf8(CZKTLFileTool::GetExtName(pathWide(path)));
}

std::string PackFolderText(const std::wstring& folder) {
    std::wstring text = CZKTLStrTool::WithForwardSlashes(folder);
    if (!text.empty()) CZKTLStrTool::AddEndExDir(text);
    return Utf8(text);
}

}  // namespace ZKSmartUnigine
