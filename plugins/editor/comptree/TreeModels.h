#pragma once

#include "framework/utility/CTreeModel.h"

// The models of the editor's four trees; the tree search matches an item's name ("text1").
namespace Terrix {

class CCompTreeModel : public NWUTILITY::CTreeModel {
public:
    CCompTreeModel();
};

class CGisTreeModel : public NWUTILITY::CTreeModel {
public:
    CGisTreeModel();
};

class CBimTreeModel : public NWUTILITY::CTreeModel {
public:
    CBimTreeModel();
};

class CSubCompTreeModel : public NWUTILITY::CTreeModel {
public:
    CSubCompTreeModel();
};

}  // namespace Terrix
