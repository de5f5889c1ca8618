#pragma once

#include <iosfwd>
#include <string>

#include "platform/dwgworks/CDwgAttr.h"
#include "platform/dwgworks/CDwgElement.h"
#include "platform/dwgworks/DwgArrays.h"

// Reads a DWG drawing (R13 to R2018) into drawing elements: blocks expanded,
// colours, layers and handles as pseudo-component attributes, geometry with its
// transform to world millimetres. The drawing is read by a helper program (node
// over libredwg) kept running for the drawings that follow, one drawing at a
// time per helper process, a new process after a failed drawing. False, with
// `out` empty and the reason in DwgWorks::GetLastErrorText, when the file is
// missing or unreadable, the helper fails, the reader reports errors and the
// drawing gives no element, or the expansion passes its bounds (elements, their
// memory, the work of expanding block references), each drawing on its own.
// Path in "\" or "/" form.
bool BimDataFromDwg(const std::wstring& path, SElementArray& out);

namespace DwgWorks {

struct SReadOptions
{
    std::string nodePath = "node";  // looked up on PATH without a "/"
    // The helper script; empty: $ZK_DWGWORKS_HELPER, then
    // <executable folder>/dwgworks/dwg-read.mjs, then the one of the source tree.
    std::string helperPath;
    int timeoutSeconds = 600;
};

// For the calls that follow, from any thread; ends the idle helpers.
void SetReadOptions(const SReadOptions& options);
SReadOptions GetReadOptions();

// The reason of the calling thread's last failure, or the warnings of its last
// successful read (unknown units, the reader's errors).
const std::string& GetLastErrorText();

// Builds the elements from the helper's records (one JSON object per line).
// False, with `out` empty, for a malformed or unknown record, a missing header
// or end record, an error record, or as BimDataFromDwg for the reader's errors
// and the bounds of the expansion.
bool BimDataFromRecords(std::istream& records, SElementArray& out);

}  // namespace DwgWorks
