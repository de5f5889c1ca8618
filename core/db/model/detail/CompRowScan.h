#pragma once

// The members of a stored component row that the component reads, taken
// from the row's text in one pass without building a document.
#include <string>
#include <utility>
#include <vector>

namespace ZKSmartDB::detail {

// Texts are UTF-8 with escapes decoded; a member of another type reads as
// the empty text or 0, an element of another type as an empty text or 0, and
// a member that is no array leaves its list empty.
struct SCompRowValues
{
    bool hasIndex = false;
    int index = 0;
    std::string id;
    std::string bimId;
    std::string locationId;
    std::string type;
    std::string innerType;
    std::string name;
    std::string mainType;
    std::string subType;
    std::string floor;
    std::string specialty;
    std::string groupId;
    std::string code;
    std::string dir;
    std::string system;
    std::vector<double> border;
    double height = 0.0;
    double bottom = 0.0;
    std::vector<std::string> subProjectIds;
    std::vector<std::string> assemblyIds;
    std::vector<std::string> bimProjectIds;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<double> groupTransf;
    std::vector<double> patchTransf;
};

// False when the text is not an object that this scan reads exactly as the
// document parser does: a syntax error, a member given twice, a property name
// with a NUL, an integer beyond 64 bits, a number beyond a double, an "index"
// beyond 32 bits, a "cimProperties" that is not null. The caller parses such
// a row in full.
bool ScanCompRow(const std::string& text, SCompRowValues& values);

}  // namespace ZKSmartDB::detail
