#pragma once

// The features of a vector dataset, read through the engine's dataset reader
// layer by layer in reading order.
#include <string>
#include <vector>

#include "core/engine/scene/dataset/SZKUNDatasetRecords.h"
#include "platform/engine/Base.h"

namespace ZKSmartUnigine {

class CZKUNDatasetReader {
public:
    // Replaces the features with those of the file that have at least one
    // point list; true when there is one. The path keeps its case.
    bool Load(const std::wstring& path);
    // Numbers, texts, 3- and 4-component vectors, matrices and quaternions;
    // false for the types it does not store (2-component vectors among them).
    static bool CvtVariable(const Unigine::Variable& variable, SZKUNDatasetValue& value);

    const std::vector<SZKUNDatasetFeature>& GetFeatures() const { return m_features; }

private:
    std::vector<SZKUNDatasetFeature> m_features;
};

}  // namespace ZKSmartUnigine
