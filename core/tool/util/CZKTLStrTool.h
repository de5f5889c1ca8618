#pragma once

#include <string>
#include <vector>

// String toolbox of the core libraries: UTF-8 and wide conversions, case mapping,
// trimming, splitting, formatting, unique names, GUID text, paths and MD5 digests.
// Wide text holds Unicode code points; "ANSI" text is UTF-8.
class CZKTLStrTool
{
public:
    CZKTLStrTool() = delete;
    CZKTLStrTool& operator=(const CZKTLStrTool&) { return *this; }
    CZKTLStrTool& operator=(CZKTLStrTool&&) noexcept { return *this; }

    // "torve_" followed by a process-wide counter that each call increases.
    static std::string GetUniName();
    static std::wstring GetUniWName();

    // A new random GUID as 36 lower-case characters in groups 8-4-4-4-12.
    static std::string GetNewGuid();
    static std::wstring GetNewWGuid();

    static void ReplaceStr(std::string& text, const std::string& search, const std::string& replacement);
    static void ReplaceStr(std::wstring& text, const std::wstring& search, const std::wstring& replacement);

    static void MakeLower(std::string& text);
    static void MakeLower(std::wstring& text);
    static void MakeUpper(std::string& text);
    static void MakeUpper(std::wstring& text);

    static void TrimLeftStr(std::string& text, const std::string& charSet);
    static void TrimLeftStr(std::wstring& text, const std::wstring& charSet);
    static void TrimRightStr(std::string& text, const std::string& charSet);
    static void TrimRightStr(std::wstring& text, const std::wstring& charSet);

    // printf formatting; in the wide form %s and %c take wide arguments, %S and %C narrow ones.
    static void FormatStr(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void FormatStr(std::wstring& out, const wchar_t* format, ...);

    static std::string LeftStr(const std::string& text, unsigned int count);
    static std::wstring LeftStr(const std::wstring& text, unsigned int count);
    static std::string RightStr(const std::string& text, unsigned int count);
    static std::wstring RightStr(const std::wstring& text, unsigned int count);

    // Appends the parts to `parts`; false for an empty text.
    static bool SplitStrToStrAry(const std::string& text, std::vector<std::string>& parts, const std::string& separator);
    static bool SplitStrToStrAry(const std::wstring& text, std::vector<std::wstring>& parts, const std::wstring& separator);

    // Joins the non-empty strings with the separator.
    static bool MakeStrAryToStr(const std::vector<std::string>& parts, std::string& out, const std::string& separator);
    static bool MakeStrAryToStr(const std::vector<std::wstring>& parts, std::wstring& out, const std::wstring& separator);

    static bool IsPrefixStr(const std::string& text, const std::string& prefix);
    static bool IsPrefixStr(const std::wstring& text, const std::wstring& prefix);

    // Ill-formed or truncated UTF-8 gives "".
    static std::wstring CvtUtf8ToWStr(const std::string& utf8);
    static std::string CvtWStrToUtf8(const std::wstring& text);
    static std::wstring CvtAnsiToWStr(const std::string& ansi);
    static std::string CvtWStrToAnsi(const std::wstring& text);
    static std::string CvtUtf8ToAnsi(const std::string& utf8);
    static std::string CvtAnsiToUtf8(const std::string& ansi);

    // "\\" turned into "/", case kept: the form for file operations.
    static std::wstring WithForwardSlashes(const std::wstring& path);
    // "/" separators and lower case: the form for comparing paths, never for I/O.
    static void NormalizePath(std::string& path);
    static void NormalizePath(std::wstring& path);
    static void AddEndExDir(std::string& path);
    static void AddEndExDir(std::wstring& path);
    static void RemoveEndExDir(std::string& path);
    static void RemoveEndExDir(std::wstring& path);

    // Absolute form relative to the current directory, "." and ".." resolved; "" on failure.
    static std::string GetAbsPath(const std::string& path);
    static std::wstring GetAbsPath(const std::wstring& path);

    // Normalised `path` without the normalised `baseDir` in front; "" when it does not start with it.
    static std::wstring GetDataRelPath(const std::wstring& baseDir, const std::wstring& path);
    // Resolves a "/"-separated relative path against a directory without a final separator.
    static std::wstring TriRelPath(const std::wstring& relPath, const std::wstring& baseDir);

    // MD5 digests as 32 lower-case hexadecimal digits; "" when the file cannot be read.
    static std::wstring CalcStringMd5(const std::wstring& text);
    static std::wstring CalcBytesMd5(const void* bytes, unsigned int count);
    static std::wstring CalcFileMd5(const std::wstring& path);
    // Length in bytes; -1 when the file cannot be opened.
    static long long CalcFileLength(const std::wstring& path);
};
