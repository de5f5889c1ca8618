/*
 * Implements a handle over a cpprestsdk JSON value, together with UTF-8 helpers for parsing,
 * serializing and member lookup. Reads and writes go through one pointer, which leads either to a
 * value the handle owns or into another document, so assigning through an element or member handle
 * edits that document in place. Text crosses between wide strings outside and UTF-8 inside the
 * library value. Parsing fills a separate value first and stores it in the target only on success.
 * Handles into a document hold plain pointers, so they must not outlive it or the element they
 * point to.
 */
#include "core/tool/util/CZKTLJson.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include <cpprest/json.h>

#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/JsonUtf8Text.h"
#include "core/tool/util/detail/NativePath.h"

namespace ZKSmartTool {

namespace {

std::string utf8(const std::wstring& text)
{
    return CZKTLStrTool::CvtWStrToUtf8(text);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The UTF-16 unit of the "\uXXXX" escape at `at`, or -1.
int escapedUnit(const std::string& text, std::size_t at)
{
    // The length check comes first, so an escape cut off by the end of the text is refused without
    // reading past it.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(int unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// The -1 of a failed escapedUnit lies outside both surrogate ranges, so its result can be tested
// here directly.
bool isLowSurrogate(int unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Whether a string of the text escapes a UTF-16 surrogate without its partner.
bool hasUnpairedSurrogate(const std::string& text)
{
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only unescaped quotes get here, since the character after a backslash is skipped below.
        if (c == '"') {
            inString = !inString;
            continue;
        }
        if (!inString || c != '\\')
            continue;
        const int unit = escapedUnit(text, i);
        if (unit < 0) {
            ++i; // another escape: its character cannot end the string
            continue;
        }
        i += 5;
        if (isLowSurrogate(unit))
            return true;
        if (isHighSurrogate(unit)) {
            if (!isLowSurrogate(escapedUnit(text, i + 1)))
                return true;
            i += 6;
        }
    }
    return false;
}

// The library reports syntax errors through `error`, throws for a high
// surrogate without a low one and reads a lone low surrogate as nothing: both
// are refused before it parses.
bool parseUtf8(const std::string& text, web::json::value& parsed)
{
    if (hasUnpairedSurrogate(text))
        return false;
    std::error_code error;
    try {
        parsed = web::json::value::parse(text, error);
    } catch (const std::exception&) {
        return false;
    }
    return !error;
}

}  // namespace

// owned_ is declared before value_ and so is initialized first; the constructors that take the
// pointer from it depend on that order.
CZKTLJson::CZKTLJson() : owned_(std::make_unique<web::json::value>()), value_(owned_.get()) {}

// The copy is deep and owned even when `other` only refers, so later writes to it do not reach the
// other document.
CZKTLJson::CZKTLJson(const CZKTLJson& other)
    : owned_(std::make_unique<web::json::value>(*other.value_)), value_(owned_.get())
{
}

// An owned value moves over and `other` is left null; a referred one is copied.
CZKTLJson::CZKTLJson(CZKTLJson&& other)
{
    if (other.owned_) {
        owned_ = std::move(other.owned_);
        // `other` gets a fresh null value so that its pointer stays valid and it can still be read
        // or assigned.
        other.owned_ = std::make_unique<web::json::value>();
        other.value_ = other.owned_.get();
    } else {
        // A handle moved from a referring one is therefore detached from the document. The handles
        // that operator[] returns still refer to it, because a returned temporary is built in
        // place without a move.
        owned_ = std::make_unique<web::json::value>(*other.value_);
    }
    value_ = owned_.get();
}

// owned_ stays empty, which is how the move constructor recognizes a referring handle. The pointer
// must not be null, as the other methods dereference it unchecked.
CZKTLJson::CZKTLJson(web::json::value* value) : value_(value) {}

CZKTLJson::CZKTLJson(double value)
    : owned_(std::make_unique<web::json::value>(web::json::value::number(value))), value_(owned_.get())
{
}

CZKTLJson::CZKTLJson(int value)
    : owned_(std::make_unique<web::json::value>(web::json::value::number(int32_t(value)))), value_(owned_.get())
{
}

CZKTLJson::CZKTLJson(bool value)
    : owned_(std::make_unique<web::json::value>(web::json::value::boolean(value))), value_(owned_.get())
{
}

// Without this overload a string literal would convert to bool rather than to std::wstring. A null
// pointer gives an empty string.
CZKTLJson::CZKTLJson(const wchar_t* value) : CZKTLJson(std::wstring(value != nullptr ? value : L"")) {}

CZKTLJson::CZKTLJson(const std::wstring& value)
    : owned_(std::make_unique<web::json::value>(web::json::value::string(utf8(value)))), value_(owned_.get())
{
}

// Defined here because destroying the owned value needs its complete type, which the header only
// forward-declares.
CZKTLJson::~CZKTLJson() = default;

CZKTLJson& CZKTLJson::operator=(const CZKTLJson& other)
{
    // The temporary copy is finished before the old content goes, so `doc = doc[L"a"]` works
    // although the source lives inside the target.
    if (value_ != other.value_)
        *value_ = web::json::value(*other.value_);
    return *this;
}

CZKTLJson& CZKTLJson::operator=(CZKTLJson&& other)
{
    // Copies on purpose: `other` may refer into a document, and moving out of it would change that
    // document.
    return *this = static_cast<const CZKTLJson&>(other);
}

CZKTLJson& CZKTLJson::operator=(const web::json::value& value)
{
    // A copy first: `value` may live inside the value it replaces.
    web::json::value copy(value);
    *value_ = std::move(copy);
    return *this;
}

CZKTLJson& CZKTLJson::operator=(double value)
{
    *value_ = web::json::value::number(value);
    return *this;
}

CZKTLJson& CZKTLJson::operator=(int value)
{
    *value_ = web::json::value::number(int32_t(value));
    return *this;
}

CZKTLJson& CZKTLJson::operator=(long long value)
{
    *value_ = web::json::value::number(int64_t(value));
    return *this;
}

CZKTLJson& CZKTLJson::operator=(bool value)
{
    *value_ = web::json::value::boolean(value);
    return *this;
}

CZKTLJson& CZKTLJson::operator=(const wchar_t* value)
{
    return *this = std::wstring(value != nullptr ? value : L"");
}

CZKTLJson& CZKTLJson::operator=(const std::wstring& value)
{
    *value_ = web::json::value::string(utf8(value));
    return *this;
}

CZKTLJson CZKTLJson::refer(const web::json::value& value)
{
    // Handles of a const document are only read through; the pointer is shared.
    return CZKTLJson(const_cast<web::json::value*>(&value));
}

CZKTLJson CZKTLJson::operator[](unsigned long long index)
{
    if (value_->is_null())
        *value_ = web::json::value::array();
    // The largest index is refused because index + 1 would wrap to 0. A write to the detached null
    // is lost with the temporary and leaves the document alone.
    if (!value_->is_array() || index >= std::numeric_limits<std::size_t>::max())
        return detachedNull();
    // The array grows to index + 1 elements, the new ones null.
    return CZKTLJson(&(*value_)[std::size_t(index)]);
}

CZKTLJson CZKTLJson::operator[](int index)
{
    // Tested before the cast, which would turn -1 into a huge index.
    return index < 0 ? detachedNull() : (*this)[static_cast<unsigned long long>(index)];
}

const CZKTLJson CZKTLJson::operator[](unsigned long long index) const
{
    // Unlike the non-const form, this neither turns a null into an array nor grows one.
    if (!value_->is_array() || index >= value_->size())
        return detachedNull();
    return refer(value_->as_array().at(std::size_t(index)));
}

const CZKTLJson CZKTLJson::operator[](int index) const
{
    return index < 0 ? detachedNull() : (*this)[static_cast<unsigned long long>(index)];
}

CZKTLJson CZKTLJson::operator[](const wchar_t* key)
{
    return (*this)[std::wstring(key != nullptr ? key : L"")];
}

CZKTLJson CZKTLJson::operator[](const std::wstring& key)
{
    // Lets chained writes build a document: on a null `doc`, `doc[L"a"][1] = 5` makes an object,
    // adds "a" as null, turns that into an array and ends as {"a":[null,5]}.
    if (value_->is_null())
        *value_ = web::json::value::object();
    if (!value_->is_object())
        return detachedNull();
    return CZKTLJson(&(*value_)[utf8(key)]);
}

const CZKTLJson CZKTLJson::operator[](const wchar_t* key) const
{
    return (*this)[std::wstring(key != nullptr ? key : L"")];
}

const CZKTLJson CZKTLJson::operator[](const std::wstring& key) const
{
    if (!value_->is_object())
        return detachedNull();
    const auto& object = value_->as_object();
    // Looks the key up with find, because operator[] of the library value would add a missing
    // member.
    const auto found = object.find(utf8(key));
    return found == object.end() ? detachedNull() : refer(found->second);
}

web::json::value& CZKTLJson::GetInnerJsonVal() { return *value_; }
const web::json::value& CZKTLJson::GetInnerJsonVal() const { return *value_; }

double CZKTLJson::AsDouble() const
{
    // The library throws when a value is read as the wrong type, so the typed reads test the type
    // first.
    if (!value_->is_number())
        return 0.0;
    return value_->as_number().to_double();
}

int CZKTLJson::AsInt() const
{
    // A value stored as a double gives 0 and is not rounded: 3.5 reads as 0, not 3.
    return value_->is_integer() ? value_->as_integer() : 0;
}

CZKTLJson::operator long long() const
{
    // An integer above the signed range, such as 9223372036854775808, is held as unsigned and
    // reads as 0.
    if (!value_->is_integer() || !value_->as_number().is_int64())
        return 0;
    return value_->as_number().to_int64();
}

bool CZKTLJson::AsBool() const
{
    // There is no conversion from other types: the number 1 and the string "true" both read as
    // false.
    return value_->is_boolean() && value_->as_bool();
}

std::wstring CZKTLJson::AsStr() const
{
    return value_->is_string() ? CZKTLStrTool::CvtUtf8ToWStr(value_->as_string()) : std::wstring();
}

std::string CZKTLJson::AsUtf8Str() const
{
    return CZKTLStrTool::CvtWStrToUtf8(AsStr());
}

bool CZKTLJson::IsNull() const { return value_->is_null(); }
bool CZKTLJson::IsNumber() const { return value_->is_number(); }
bool CZKTLJson::IsDouble() const { return value_->is_double(); }
bool CZKTLJson::IsInt() const { return value_->is_integer(); }
bool CZKTLJson::IsBool() const { return value_->is_boolean(); }
bool CZKTLJson::IsString() const { return value_->is_string(); }
bool CZKTLJson::IsArray() const { return value_->is_array(); }
bool CZKTLJson::IsObject() const { return value_->is_object(); }

unsigned long long CZKTLJson::GetArySize() const
{
    // The type test matters because the library also reports a size for objects, namely their
    // member count.
    return value_->is_array() ? value_->size() : 0;
}

void CZKTLJson::RemoveByAryIndex(unsigned long long index)
{
    // Covers other types too, as their array size is 0.
    if (index < GetArySize())
        value_->as_array().erase(std::size_t(index));
}

CZKTLJson CZKTLJson::AryPushBack()
{
    // The index one past the end makes operator[] grow the array by one: with three elements it
    // asks for index 3. A null has size 0 and becomes an array of one null.
    return (*this)[GetArySize()];
}

void CZKTLJson::RemoveAryLast()
{
    // On an empty array, size() - 1 would wrap around.
    if (GetArySize() > 0)
        value_->as_array().erase(value_->size() - 1);
}

void CZKTLJson::GetObjKeyAry(std::vector<std::wstring>& keys) const
{
    if (!value_->is_object())
        return;
    for (const auto& member : value_->as_object())
        keys.push_back(CZKTLStrTool::CvtUtf8ToWStr(member.first));
}

bool CZKTLJson::HasObjKey(const std::wstring& key) const
{
    return value_->is_object() && value_->has_field(utf8(key));
}

void CZKTLJson::RemoveByObjKey(const std::wstring& key)
{
    // Erasing a missing key makes the library throw, hence the test before it.
    if (HasObjKey(key))
        value_->erase(utf8(key));
}

bool CZKTLJson::IsEmpty() const
{
    // Only containers are judged by size. An empty string, 0 and false count as not empty; null
    // counts as empty.
    if (value_->is_object() || value_->is_array())
        return value_->size() == 0;
    return value_->is_null();
}

void CZKTLJson::Clear()
{
    // An object or array keeps its kind and loses its content, while any other value becomes null.
    // As the write is in place, a referring handle clears that part of its document.
    if (value_->is_object())
        *value_ = web::json::value::object();
    else if (value_->is_array())
        *value_ = web::json::value::array();
    else
        *value_ = web::json::value::null();
}

void CZKTLJson::Parse(const std::wstring& text, CZKTLJson& target)
{
    // The result is dropped; a caller that must know whether the text was valid uses ParseUtf8.
    ParseUtf8(utf8(text), target);
}

bool ParseUtf8(const std::string& text, CZKTLJson& target)
{
    web::json::value parsed;
    if (!parseUtf8(text, parsed))
        return false;
    // Stored through the handle, so `target` may be a member of a larger document, which then
    // receives the parsed value at that place.
    target.GetInnerJsonVal() = std::move(parsed);
    return true;
}

std::wstring CZKTLJson::Serialize() const
{
    return CZKTLStrTool::CvtUtf8ToWStr(SerializeUtf8(*this));
}

std::string SerializeUtf8(const CZKTLJson& doc)
{
    return doc.GetInnerJsonVal().serialize();
}

std::string MemberUtf8(const CZKTLJson& doc, const std::string& key)
{
    // The const reference selects the const accessors, so the lookup cannot add a member. A
    // missing member, one of another type and an empty string all give the same empty result.
    const web::json::value& value = doc.GetInnerJsonVal();
    if (!value.is_object())
        return {};
    const auto& object = value.as_object();
    const auto found = object.find(key);
    return found != object.end() && found->second.is_string() ? found->second.as_string() : std::string();
}

void CZKTLJson::FileParse(const std::wstring& path, CZKTLJson& target)
{
    std::ifstream file(detail::toNativePath(path), std::ios::binary);
    if (!file)
        return;
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return;  // a folder opens, but reading it fails
    }
    // Reaching the end of the file does not set the bad bit, so this catches only a real read
    // error.
    if (file.bad())
        return;
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    // The mark is not part of JSON and is removed before parsing. compare clamps the range to the
    // text, so a file shorter than three bytes simply does not match.
    if (text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0)
        text.erase(0, kByteOrderMark.size());
    web::json::value parsed;
    if (parseUtf8(text, parsed))
        target = parsed;
}

void CZKTLJson::FileSerialize(const std::wstring& path) const
{
    // Binary mode writes the UTF-8 bytes unaltered, and opening discards the previous content.
    std::ofstream file(detail::toNativePath(path), std::ios::binary | std::ios::trunc);
    if (file)
        file << value_->serialize();
}

}  // namespace ZKSmartTool
