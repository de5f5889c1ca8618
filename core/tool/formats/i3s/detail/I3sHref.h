#pragma once

#include <string>

namespace ZKSmartTool::i3s {

// Resolves an href of a layer document against `base` (a relative path below the
// layer folder, "" or beginning with "/") as CZKTLStrTool::TriRelPath does, with
// `suffix` appended to the href. Refuses, with false, hrefs that would leave the
// layer folder or name something outside it: a leading "/", "\" or ":" anywhere,
// more leading "../" than `base` has folders, and "." or ".." segments after the
// leading "./" and "../" steps.
bool resolveHref(const std::wstring& href, const std::wstring& suffix, const std::wstring& base,
                 std::wstring& resolved);

}  // namespace ZKSmartTool::i3s
