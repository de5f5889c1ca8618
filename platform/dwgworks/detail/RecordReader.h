#pragma once

#include <string>
#include <string_view>

#include "platform/dwgworks/detail/Drawing.h"

namespace DwgWorks::detail {

// Collects the helper's records, line by line, into a drawing. The records
// come in a fixed order: header first, then layers, styles and blocks with
// their entities, then the model-space entities, and last the end record with
// the number of entities.
class RecordReader
{
public:
    // False, with the reason, for a malformed or misplaced record, an unknown
    // "rec" or an error record (its message).
    bool AddLine(std::string_view line, std::string& reason);
    // False when the end record is missing or its count disagrees.
    bool Finish(std::string& reason) const;

    Drawing& Result() { return drawing_; }

private:
    bool addRecord(Json& record, std::string& reason);

    Drawing drawing_;
    bool header_ = false;
    bool end_ = false;
    long entities_ = 0;
    long announced_ = -1;
};

}  // namespace DwgWorks::detail
