#pragma once

#include <QString>

#include <tuple>

namespace QORA {

// A registered class version; ordered by class name, then Major, then Minor.
struct SReflectKey {
    int Major = 0;
    int Minor = 0;
    QString ClassName;

    bool operator<(const SReflectKey& other) const {
        if (ClassName != other.ClassName) return ClassName < other.ClassName;
        return std::tie(Major, Minor) < std::tie(other.Major, other.Minor);
    }
    bool operator==(const SReflectKey& other) const {
        return ClassName == other.ClassName && Major == other.Major && Minor == other.Minor;
    }
};

}  // namespace QORA
