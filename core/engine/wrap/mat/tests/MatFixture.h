#pragma once

#include <string>

#include "core/engine/wrap/mat/CZKUNMat.h"

// A fresh child of a base material under a name no other test uses.
inline ZKSmartUnigine::CZKUNMat freshMaterial(const char* base = "mesh_base") {
    static int counter = 0;
    const std::string name = std::string("test_material_") + std::to_string(++counter);
    return ZKSmartUnigine::CZKUNMat(Unigine::Materials::get()->findMaterial(base)->inherit(name.c_str()));
}
