#pragma once

namespace ZKSmartLzma {

// Options of CZKFTLzmaTool::Encode. Fast mode trades compression ratio for speed.
class CZKFTEncodeOpt
{
public:
    void SetFastMod(bool fast) { fast_ = fast; }
    bool IsFastMod() const { return fast_; }

private:
    bool fast_ = false;
};

}  // namespace ZKSmartLzma
