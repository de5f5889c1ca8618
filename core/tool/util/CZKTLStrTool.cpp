/*
 * Provides string, path, GUID and MD5 helpers for narrow and wide text. Most overload pairs
 * forward to one template, so both widths behave alike; the wide path functions that need the file
 * system convert to UTF-8 or to a native path first. Wide text holds one code point per character,
 * and the conversions and search arguments end at the first NUL. File and conversion failures are
 * mostly reported through the result, as an empty string or -1. The only state kept between calls
 * is an atomic name counter and a random generator for each thread.
 */
#include "core/tool/util/CZKTLStrTool.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "core/tool/util/detail/NativePath.h"

namespace {

// Starts at 0 in each process, so GetUniName is unique within one process only: "torve_0",
// "torve_1" and so on. Atomic, so two threads cannot draw the same number.
std::atomic<int> uniqueNameCounter{0};

// GetAbsPath returns "" for a result of this many bytes or more; 4095 bytes is the longest
// accepted.
constexpr std::size_t kAbsPathLimit = 4096;
// Bytes read at a time by CalcFileMd5. It does not affect the digest.
constexpr std::size_t kMd5FileBlock = 1024;

// Treats a string object like a C string: characters from the first NUL on are ignored.
template <typename Text>
Text upToFirstNul(const Text& text)
{
    const auto end = text.find(typename Text::value_type(0));
    return end == Text::npos ? text : text.substr(0, end);
}

template <typename Text>
void replaceAll(Text& text, const Text& searchArg, const Text& replacementArg)
{
    // Both arguments are copied before the text changes, so a caller may pass the edited text
    // itself as one of them.
    const Text search = upToFirstNul(searchArg);
    const Text replacement = upToFirstNul(replacementArg);
    // An empty search text matches at each position, so the loop below would not end.
    if (search.empty())
        return;
    // The search resumes behind the inserted text, so replacing "a" with "aa" ends. Matches do not
    // overlap and are taken from the left: "aaa" with "aa" replaced by "b" becomes "ba".
    for (auto pos = text.find(search); pos != Text::npos; pos = text.find(search, pos + replacement.size()))
        text.replace(pos, search.size(), replacement);
}

template <typename Text>
void trimLeft(Text& text, const Text& charSet)
{
    const Text set = upToFirstNul(charSet);
    if (set.empty())
        return;
    // When all characters belong to the set the search gives npos, which min turns into the full
    // length, so the text becomes empty.
    text.erase(0, std::min(text.find_first_not_of(set), text.size()));
}

template <typename Text>
void trimRight(Text& text, const Text& charSet)
{
    const Text set = upToFirstNul(charSet);
    if (set.empty())
        return;
    const auto last = text.find_last_not_of(set);
    // npos means nothing is worth keeping. It is handled apart so that the result does not rest on
    // npos + 1 wrapping to 0.
    text.erase(last == Text::npos ? 0 : last + 1);
}

// Appends to parts without clearing them, and returns false only for an empty text. An empty
// separator yields the whole text as one part.
template <typename Text>
bool splitText(const Text& text, std::vector<Text>& parts, const Text& separator)
{
    if (text.empty())
        return false;
    if (separator.empty()) {
        parts.push_back(text);
        return true;
    }
    Text rest = text;
    // The loop takes a part only where a separator follows, so one is added to close the last
    // part. A one-character separator already at the end is not doubled: "a,b" and "a,b," both
    // give "a" and "b", while "a,,b" keeps its empty middle part.
    if (Text(1, rest.back()) != separator)
        rest += separator;
    for (auto pos = rest.find(separator); pos != Text::npos; pos = rest.find(separator)) {
        parts.push_back(rest.substr(0, pos));
        rest.erase(0, pos + separator.size());
    }
    return true;
}

// Empty parts are skipped together with their separator: "a", "", "b" joined by "," is "a,b".
// Splitting and joining again therefore does not restore empty parts.
template <typename Text>
bool joinText(const std::vector<Text>& parts, Text& out, const Text& separator)
{
    out.clear();
    for (const Text& part : parts) {
        if (part.empty())
            continue;
        if (!out.empty())
            out += separator;
        out += part;
    }
    return true;
}

// Either kind of slash counts as an end. An empty path stays empty, because adding "/" would turn
// it into the root directory.
template <typename Text>
void addEndSeparator(Text& path)
{
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += typename Text::value_type('/');
}

// Removes one separator at most: "a//" becomes "a/", and "/" becomes "".
template <typename Text>
void removeEndSeparator(Text& path)
{
    if (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
}

// Number of continuation bytes after a lead byte; -1 for bytes that cannot start a sequence.
int continuationCount(unsigned char lead)
{
    if (lead < 0x80)
        return 0;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms of
    // ASCII characters.
    if (lead < 0xC2)
        return -1;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    // Lead bytes from 0xF5 up would encode values beyond U+10FFFF.
    if (lead < 0xF5)
        return 3;
    return -1;
}

// Well-formedness of the second byte by the Unicode table of UTF-8 sequences.
bool isValidSecondByte(unsigned char lead, unsigned char second)
{
    // The narrower ranges shut out sequences that are well formed bit by bit but not allowed:
    // overlong forms after 0xE0 and 0xF0, surrogates after 0xED, and values beyond U+10FFFF after
    // 0xF4.
    switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return second >= 0x80 && second <= 0xBF;
    }
}

void appendUtf8(std::string& out, std::uint32_t codePoint)
{
    // Values outside Unicode, including negative wide characters that became large when cast, are
    // written as the replacement character.
    if (codePoint > 0x10FFFF)
        codePoint = 0xFFFD;
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // U+20AC, for example, splits into 2, 0x02 and 0x2C and is written as E2 82 AC.
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// glibc reads %s and %c of a wide format as narrow arguments; the callers pass wide
// ones there and narrow ones with %S and %C, so the conversions are rewritten.
std::wstring toGlibcWideFormat(const wchar_t* format)
{
    // Characters that may stand between "%" and the length modifier. They are copied unchanged, so
    // "%-10s" becomes "%-10ls".
    static const std::wstring kFlagsAndWidth = L"-+ #0123456789.*'I";
    static const std::wstring kLengths = L"hlLqjzt";
    std::wstring out;
    for (const wchar_t* p = format; *p != 0; ++p) {
        out += *p;
        if (*p != L'%')
            continue;
        ++p;
        while (*p != 0 && kFlagsAndWidth.find(*p) != std::wstring::npos)
            out += *p++;
        bool hasLength = false;
        while (*p != 0 && kLengths.find(*p) != std::wstring::npos) {
            out += *p++;
            hasLength = true;
        }
        // The format ended inside a conversion. Without the break the loop's increment would step
        // past the terminator.
        if (*p == 0)
            break;
        // "%s" becomes "%ls". An explicit length is the caller's choice and stays, so "%hs" still
        // reads a narrow argument.
        if (!hasLength && (*p == L's' || *p == L'c'))
            out += L'l';
        // "%S" becomes "%s", which glibc reads as narrow. In the other branch "%%" is copied
        // whole, so its second sign does not start a new conversion.
        if (*p == L'S' || *p == L'C')
            out += wchar_t(std::towlower(*p));
        else
            out += *p;
    }
    return out;
}

// One generator per thread, seeded once from the system entropy, so that a
// GUID costs no device set-up; without entropy the clocks, the thread and a
// process-wide counter still give each thread its own sequence.
std::mt19937_64& guidGenerator()
{
    thread_local std::mt19937_64 generator = [] {
        std::array<std::uint32_t, 8> words{};
        try {
            std::random_device device;
            for (auto& word : words)
                word = device();
        } catch (const std::exception&) {
            static std::atomic<std::uint32_t> counter{0};
            const auto wall = std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
            const auto steady = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
            const auto thread = std::uint64_t(std::hash<std::thread::id>()(std::this_thread::get_id()));
            // Replaces the whole array, including words the device may have filled before it
            // threw. The counter separates threads whose clock readings are equal.
            words = {std::uint32_t(wall), std::uint32_t(wall >> 32), std::uint32_t(steady), std::uint32_t(steady >> 32),
                     std::uint32_t(thread), std::uint32_t(thread >> 32), counter.fetch_add(1), 0};
        }
        std::seed_seq seeds(words.begin(), words.end());
        return std::mt19937_64(seeds);
    }();
    return generator;
}

std::array<unsigned char, 16> randomGuidBytes()
{
    std::array<unsigned char, 16> bytes{};
    std::mt19937_64& generator = guidGenerator();
    // Each 64-bit draw fills eight bytes, lowest byte first, so two draws make a GUID. The array
    // size must stay a multiple of 8 or the inner loop would write past its end.
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t value = generator();
        for (std::size_t k = 0; k < 8; ++k)
            bytes[i + k] = static_cast<unsigned char>(value >> (8 * k));
    }
    // Only the high bits are fixed and the rest stay random: 0xAB becomes 0x4B here, and 0xFF in
    // byte 8 becomes 0xBF. In the text the third group therefore starts with "4" and the fourth
    // with 8, 9, a or b.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return bytes;
}

// Calculates one digest. Call update as often as needed, then hexDigest once: it finalizes the
// context, which takes no more data afterwards. The context is owned by the object and freed with
// it.
class Md5
{
public:
    Md5() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free)
    {
        EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr);
    }
    void update(const void* bytes, std::size_t count) { EVP_DigestUpdate(context_.get(), bytes, count); }
    std::wstring hexDigest()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context_.get(), digest, &length);
        static const wchar_t kDigits[] = L"0123456789abcdef";
        std::wstring hex;
        for (unsigned int i = 0; i < length; ++i) {
            // High half first, so byte 0x0A is written "0a" and the 16 digest bytes give 32
            // characters.
            hex += kDigits[digest[i] >> 4];
            hex += kDigits[digest[i] & 0x0F];
        }
        return hex;
    }

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context_;
};

}  // namespace

std::string CZKTLStrTool::GetUniName()
{
    return "torve_" + std::to_string(uniqueNameCounter.fetch_add(1));
}

std::wstring CZKTLStrTool::GetUniWName()
{
    return CvtUtf8ToWStr(GetUniName());
}

std::string CZKTLStrTool::GetNewGuid()
{
    return CvtWStrToUtf8(GetNewWGuid());
}

std::wstring CZKTLStrTool::GetNewWGuid()
{
    static constexpr wchar_t kHex[] = L"0123456789abcdef";
    const auto bytes = randomGuidBytes();
    std::wstring text;
    // 32 hex digits and 4 hyphens.
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens go before bytes 4, 6, 8 and 10, which groups the digits 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += L'-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

void CZKTLStrTool::ReplaceStr(std::string& text, const std::string& search, const std::string& replacement)
{
    replaceAll(text, search, replacement);
}

void CZKTLStrTool::ReplaceStr(std::wstring& text, const std::wstring& search, const std::wstring& replacement)
{
    replaceAll(text, search, replacement);
}

void CZKTLStrTool::MakeLower(std::string& text)
{
    // std::tolower is defined only for unsigned char values and EOF, so a negative char must be
    // cast first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void CZKTLStrTool::MakeLower(std::wstring& text)
{
    // Characters above 255 are outside what std::tolower accepts and stay unchanged. The length
    // does not change either, which CZKTLRestServ::SplitUrlAndPath relies on.
    for (wchar_t& c : text)
        if (c >= 0 && c <= 255)
            c = static_cast<wchar_t>(std::tolower(static_cast<int>(c)));
}

void CZKTLStrTool::MakeUpper(std::string& text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void CZKTLStrTool::MakeUpper(std::wstring& text)
{
    for (wchar_t& c : text)
        if (c >= 0 && c <= 255)
            c = static_cast<wchar_t>(std::toupper(static_cast<int>(c)));
}

void CZKTLStrTool::TrimLeftStr(std::string& text, const std::string& charSet) { trimLeft(text, charSet); }
void CZKTLStrTool::TrimLeftStr(std::wstring& text, const std::wstring& charSet) { trimLeft(text, charSet); }
void CZKTLStrTool::TrimRightStr(std::string& text, const std::string& charSet) { trimRight(text, charSet); }
void CZKTLStrTool::TrimRightStr(std::wstring& text, const std::wstring& charSet) { trimRight(text, charSet); }

void CZKTLStrTool::FormatStr(std::string& out, const char* format, ...)
{
    // Cleared before the arguments are read, so no argument may point into out.
    out.clear();
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    // The first vsnprintf only measures, but it uses up its argument list, so the real pass needs
    // a separate one.
    va_list measureArgs;
    va_copy(measureArgs, args);
    const int length = std::vsnprintf(nullptr, 0, format, measureArgs);
    va_end(measureArgs);
    if (length > 0) {
        std::string buffer(std::size_t(length) + 1, '\0');
        // Assigning from c_str() ends the text at the first NUL, for instance one written by "%c".
        // If formatting fails, out stays empty.
        if (std::vsnprintf(buffer.data(), buffer.size(), format, args) > 0)
            out.assign(buffer.c_str());
    }
    va_end(args);
}

void CZKTLStrTool::FormatStr(std::wstring& out, const wchar_t* format, ...)
{
    out.clear();
    if (format == nullptr)
        return;
    const std::wstring glibcFormat = toGlibcWideFormat(format);
    // vswprintf has no counting pass: format into a growing memory stream instead.
    wchar_t* buffer = nullptr;
    std::size_t size = 0;
    FILE* stream = open_wmemstream(&buffer, &size);
    if (stream == nullptr)
        return;
    va_list args;
    va_start(args, format);
    const int length = std::vfwprintf(stream, glibcFormat.c_str(), args);
    va_end(args);
    // The buffer address and size are final only once the stream is closed, so they are read after
    // this.
    std::fclose(stream);
    if (length > 0)
        out.assign(buffer, size);
    // The stream allocates the buffer with malloc and leaves it to the caller, also when
    // formatting failed.
    std::free(buffer);
}

std::string CZKTLStrTool::LeftStr(const std::string& text, unsigned int count) { return text.substr(0, count); }
std::wstring CZKTLStrTool::LeftStr(const std::wstring& text, unsigned int count) { return text.substr(0, count); }

std::string CZKTLStrTool::RightStr(const std::string& text, unsigned int count)
{
    // The comparison also keeps the unsigned subtraction from wrapping when more characters are
    // asked for than the text has.
    return count >= text.size() ? text : text.substr(text.size() - count);
}

std::wstring CZKTLStrTool::RightStr(const std::wstring& text, unsigned int count)
{
    return count >= text.size() ? text : text.substr(text.size() - count);
}

bool CZKTLStrTool::SplitStrToStrAry(const std::string& text, std::vector<std::string>& parts, const std::string& separator)
{
    return splitText(text, parts, separator);
}

bool CZKTLStrTool::SplitStrToStrAry(const std::wstring& text, std::vector<std::wstring>& parts, const std::wstring& separator)
{
    return splitText(text, parts, separator);
}

bool CZKTLStrTool::MakeStrAryToStr(const std::vector<std::string>& parts, std::string& out, const std::string& separator)
{
    return joinText(parts, out, separator);
}

bool CZKTLStrTool::MakeStrAryToStr(const std::vector<std::wstring>& parts, std::wstring& out, const std::wstring& separator)
{
    return joinText(parts, out, separator);
}

// An empty prefix matches any text; a text shorter than the prefix does not match.
bool CZKTLStrTool::IsPrefixStr(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0 && prefix.size() <= text.size();
}

bool CZKTLStrTool::IsPrefixStr(const std::wstring& text, const std::wstring& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0 && prefix.size() <= text.size();
}

// Decodes all or nothing: one malformed sequence makes the whole result "", so callers cannot tell
// bad input from empty input.
std::wstring CZKTLStrTool::CvtUtf8ToWStr(const std::string& utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        const int extra = continuationCount(lead);
        // Also catches a sequence cut off at the end: a final 0xC3 needs one more byte that is not
        // there.
        if (extra < 0 || i + std::size_t(extra) >= utf8.size())
            return {};
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3
        // further bytes. For C3 A9 it leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
        std::uint32_t codePoint = extra == 0 ? lead : (lead & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            const bool valid = k == 1 ? isValidSecondByte(lead, next) : (next >= 0x80 && next <= 0xBF);
            if (!valid)
                return {};
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        out += static_cast<wchar_t>(codePoint);
        i += std::size_t(extra) + 1;
    }
    // The cut comes after decoding, so malformed bytes behind a NUL still make the result empty.
    out.resize(std::min(out.size(), out.find(L'\0')));
    return out;
}

std::string CZKTLStrTool::CvtWStrToUtf8(const std::wstring& text)
{
    const std::size_t size = std::min(text.size(), text.find(L'\0'));
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        auto unit = static_cast<std::uint32_t>(text[i]);
        if (unit < 0x80) {
            out += static_cast<char>(unit);
            continue;
        }
        // A surrogate pair (text built from UTF-16 units) is one code point.
        if (isHighSurrogate(unit) && i + 1 < size && isLowSurrogate(std::uint32_t(text[i + 1]))) {
            // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The index then skips
            // the second half so that it is not written again.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (std::uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        appendUtf8(out, unit);
    }
    return out;
}

// ANSI text is taken to be UTF-8 here. The two narrow conversions below still pass through wide
// text, so malformed input becomes "" and the text ends at its first NUL.
std::wstring CZKTLStrTool::CvtAnsiToWStr(const std::string& ansi) { return CvtUtf8ToWStr(ansi); }
std::string CZKTLStrTool::CvtWStrToAnsi(const std::wstring& text) { return CvtWStrToUtf8(text); }
std::string CZKTLStrTool::CvtUtf8ToAnsi(const std::string& utf8) { return CvtWStrToUtf8(CvtUtf8ToWStr(utf8)); }
std::string CZKTLStrTool::CvtAnsiToUtf8(const std::string& ansi) { return CvtWStrToUtf8(CvtUtf8ToWStr(ansi)); }

// Lowers the case as well, so the result suits comparison; on a case-sensitive file system it may
// not name the same file. WithForwardSlashes keeps the case.
void CZKTLStrTool::NormalizePath(std::string& path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    MakeLower(path);
}

std::wstring CZKTLStrTool::WithForwardSlashes(const std::wstring& path)
{
    std::wstring out = path;
    std::replace(out.begin(), out.end(), L'\\', L'/');
    return out;
}

void CZKTLStrTool::NormalizePath(std::wstring& path)
{
    path = WithForwardSlashes(path);
    MakeLower(path);
}

void CZKTLStrTool::AddEndExDir(std::string& path) { addEndSeparator(path); }
void CZKTLStrTool::AddEndExDir(std::wstring& path) { addEndSeparator(path); }
void CZKTLStrTool::RemoveEndExDir(std::string& path) { removeEndSeparator(path); }
void CZKTLStrTool::RemoveEndExDir(std::wstring& path) { removeEndSeparator(path); }

std::string CZKTLStrTool::GetAbsPath(const std::string& path)
{
    std::error_code error;
    const auto absolute = std::filesystem::absolute(ZKSmartTool::detail::toNativePath(path), error);
    if (error)
        return {};
    // Resolves "." and ".." by text alone, without following symbolic links, so the path need not
    // exist: "/a/b/../c" becomes "/a/c".
    std::string text = absolute.lexically_normal().string();
    return text.size() < kAbsPathLimit ? text : std::string();
}

std::wstring CZKTLStrTool::GetAbsPath(const std::wstring& path)
{
    return CvtUtf8ToWStr(GetAbsPath(CvtWStrToUtf8(path)));
}

// Ignores case and the kind of slash, and returns the rest in normalized form: base "C:\Data" and
// path "c:/data/Img/1.JPG" give "/img/1.jpg". An empty result means the two are equal or the path
// does not start with the base.
std::wstring CZKTLStrTool::GetDataRelPath(const std::wstring& baseDir, const std::wstring& path)
{
    std::wstring base = baseDir;
    std::wstring full = path;
    NormalizePath(base);
    NormalizePath(full);
    return IsPrefixStr(full, base) ? full.substr(base.size()) : std::wstring();
}

// Resolves leading "./" and "../" steps against the base: "../img/a.png" on "/srv/www" first cuts
// the base to "/srv" and then yields "/srv/img/a.png". The base should have no final "/", since
// the first "../" would remove just that slash. Each repeated round shortens rel, so the loop
// ends.
std::wstring CZKTLStrTool::TriRelPath(const std::wstring& relPath, const std::wstring& baseDir)
{
    std::wstring rel = relPath;
    std::wstring base = baseDir;
    for (;;) {
        rel.erase(0, std::min(rel.find_first_not_of(L' '), rel.size()));
        if (IsPrefixStr(rel, L"/"))
            return base + rel;
        if (IsPrefixStr(rel, L"./")) {
            rel.erase(0, 2);
            continue;
        }
        if (IsPrefixStr(rel, L"../")) {
            // A base without any "/" left stays as it is, and the "../" is dropped all the same.
            const auto cut = base.rfind(L'/');
            if (cut != std::wstring::npos)
                base.erase(cut);
            rel.erase(0, 3);
            continue;
        }
        return base + L"/" + rel;
    }
}

std::wstring CZKTLStrTool::CalcStringMd5(const std::wstring& text)
{
    // The digest covers the UTF-8 bytes, not the wide characters in memory.
    const std::string utf8 = CvtWStrToUtf8(text);
    return CalcBytesMd5(utf8.data(), static_cast<unsigned int>(utf8.size()));
}

std::wstring CZKTLStrTool::CalcBytesMd5(const void* bytes, unsigned int count)
{
    Md5 md5;
    // A null pointer gives the digest of empty input, whatever the count.
    if (bytes != nullptr)
        md5.update(bytes, count);
    return md5.hexDigest();
}

std::wstring CZKTLStrTool::CalcFileMd5(const std::wstring& path)
{
    std::ifstream file(ZKSmartTool::detail::toNativePath(path), std::ios::binary);
    if (!file)
        return {};
    Md5 md5;
    char block[kMd5FileBlock];
    // The last block is usually short: read then fails, but gcount still tells how many bytes
    // arrived. A file of 2500 bytes is read as 1024, 1024 and 452. An empty file gets the digest
    // of no bytes, whereas one that cannot be opened gives "".
    while (file.read(block, sizeof block) || file.gcount() > 0)
        md5.update(block, std::size_t(file.gcount()));
    return md5.hexDigest();
}

long long CZKTLStrTool::CalcFileLength(const std::wstring& path)
{
    std::error_code error;
    const auto length = std::filesystem::file_size(ZKSmartTool::detail::toNativePath(path), error);
    // -1 keeps a failure apart from an empty file, whose length is 0.
    return error ? -1 : static_cast<long long>(length);
}
