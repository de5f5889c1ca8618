#pragma once

#include "platform/graph/IGIDocument.h"

namespace ZKSmartGraph {

// Creates and releases graph documents; one director per process.
class IGIDirector
{
public:
    virtual IGIDocument* CreateDocument(int kind, int flags) = 0;
    // Releases a document of this director; other pointers are ignored.
    virtual void ReleaseDocument(IGIDocument* document) = 0;

protected:
    virtual ~IGIDirector() = default;
};

// The process-wide director.
IGIDirector* GetIGIDirector();

}  // namespace ZKSmartGraph
