#pragma once

#include <memory>
#include <string>
#include <vector>

// cpprestsdk's JSON header weighs about half a second a file; code that uses
// the inner value includes <cpprest/json.h> itself.
namespace web::json {
class value;
}

namespace ZKSmartTool {

// Handle of one JSON value with lenient typed reads (a wrong type gives a default)
// and element and member access that builds documents on write. A handle either
// owns its value or refers to a value inside another document.
//
// Access through a non-const handle creates what is missing: a null becomes an
// array or object and missing elements and members are added as null. Access
// through a const handle never changes the document; what is missing reads as a
// detached null, and the handles it returns are const so that chained reads stay
// read-only too.
class CZKTLJson
{
public:
    CZKTLJson();
    CZKTLJson(const CZKTLJson& other);
    CZKTLJson(CZKTLJson&& other);
    // Refers to `value` without owning it; the caller keeps it alive.
    explicit CZKTLJson(web::json::value* value);
    CZKTLJson(double value);
    CZKTLJson(int value);
    CZKTLJson(bool value);
    CZKTLJson(const wchar_t* value);
    CZKTLJson(const std::wstring& value);
    ~CZKTLJson();

    // Each assignment replaces the content of the referenced value in place.
    CZKTLJson& operator=(const CZKTLJson& other);
    CZKTLJson& operator=(CZKTLJson&& other);
    CZKTLJson& operator=(const web::json::value& value);
    CZKTLJson& operator=(double value);
    CZKTLJson& operator=(int value);
    CZKTLJson& operator=(long long value);
    CZKTLJson& operator=(bool value);
    CZKTLJson& operator=(const wchar_t* value);
    CZKTLJson& operator=(const std::wstring& value);

    // Element access; a negative index or a value of another type gives a detached null.
    CZKTLJson operator[](unsigned long long index);
    CZKTLJson operator[](unsigned long index) { return (*this)[static_cast<unsigned long long>(index)]; }
    CZKTLJson operator[](int index);
    const CZKTLJson operator[](unsigned long long index) const;
    const CZKTLJson operator[](unsigned long index) const { return (*this)[static_cast<unsigned long long>(index)]; }
    const CZKTLJson operator[](int index) const;
    // Member access; a value of another type gives a detached null.
    CZKTLJson operator[](const wchar_t* key);
    CZKTLJson operator[](const std::wstring& key);
    const CZKTLJson operator[](const wchar_t* key) const;
    const CZKTLJson operator[](const std::wstring& key) const;

    web::json::value& GetInnerJsonVal();
    const web::json::value& GetInnerJsonVal() const;

    // Integers convert exactly as far as a double holds them; 0 for non-numbers.
    double AsDouble() const;
    // Low 32 bits of an integer; 0 for doubles and non-numbers.
    int AsInt() const;
    bool AsBool() const;
    std::wstring AsStr() const;
    std::string AsUtf8Str() const;
    operator double() const { return AsDouble(); }
    operator int() const { return AsInt(); }
    // Integers that fit a signed 64-bit value; 0 otherwise.
    operator long long() const;
    operator bool() const { return AsBool(); }
    operator std::wstring() const { return AsStr(); }

    bool IsNull() const;
    bool IsNumber() const;
    bool IsDouble() const;
    bool IsInt() const;
    bool IsBool() const;
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;

    unsigned long long GetArySize() const;
    void RemoveByAryIndex(unsigned long long index);
    // Appends a null element and returns its handle (a detached null for non-arrays).
    CZKTLJson AryPushBack();
    void RemoveAryLast();
    // Appends the member keys in the object's sorted order.
    void GetObjKeyAry(std::vector<std::wstring>& keys) const;
    bool HasObjKey(const std::wstring& key) const;
    void RemoveByObjKey(const std::wstring& key);
    bool IsEmpty() const;
    void Clear();

    // A syntax error leaves `target` unchanged.
    static void Parse(const std::wstring& text, CZKTLJson& target);
    // Compact JSON text.
    std::wstring Serialize() const;
    // Reads a UTF-8 file; a missing file or a syntax error leaves `target` unchanged.
    static void FileParse(const std::wstring& path, CZKTLJson& target);
    // Writes the compact text as UTF-8 without a byte-order mark.
    void FileSerialize(const std::wstring& path) const;

private:
    static CZKTLJson detachedNull() { return CZKTLJson(); }
    static CZKTLJson refer(const web::json::value& value);

    std::unique_ptr<web::json::value> owned_;
    web::json::value* value_;
};

}  // namespace ZKSmartTool
