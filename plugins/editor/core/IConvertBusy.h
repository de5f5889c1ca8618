#pragma once

namespace Terrix {

// What the editor's conversion managers ("VXMConvertMgr", "ZKGConvertMgr")
// tell the home-page channel: whether a conversion they started still runs.
class IConvertBusy {
public:
    virtual ~IConvertBusy() = default;
    virtual bool IsConvertBusy() const = 0;
};

}  // namespace Terrix
