/*
 * Holds one value together with a tag for its type. Each constructor sets the tag and fills the
 * matching field, and the getters look at the tag before they read. The fields are separate
 * members, not a union, so a copy carries all of them. There are no setters; a variable changes by
 * being assigned another one.
 */
#pragma once

#include <string>

#include "platform/engine/detail/MathMatrices.h"

namespace Unigine {

// A tagged value; the getter of another type than the held one gives its zero,
// except that the four number types convert into each other.
class Variable {
public:
    // isNumber() tests type_ <= DOUBLE, so the four number types must stay first.
    enum Type {
        INT = 0,
        LONG = 1,
        FLOAT = 2,
        DOUBLE = 3,
        VEC2 = 4,
        VEC3 = 5,
        VEC4 = 6,
        DVEC2 = 7,
        DVEC3 = 8,
        DVEC4 = 9,
        IVEC2 = 10,
        IVEC3 = 11,
        IVEC4 = 12,
        MAT4 = 13,
        DMAT4 = 14,
        QUAT = 15,
        STRING = 16,
    };

    Variable() = default;
    explicit Variable(int v) : type_(INT) { number_ = v; }
    // Kept twice because a double holds whole numbers exactly only up to 2^53: 9007199254740993
    // comes back exact from getLong() but as 9007199254740992 from getDouble().
    explicit Variable(long long v) : type_(LONG) {
        number_ = double(v);
        long_ = v;
    }
    explicit Variable(float v) : type_(FLOAT) { number_ = v; }
    explicit Variable(double v) : type_(DOUBLE) { number_ = v; }
    // Shorter vectors are padded with zeros into the four-component field of their kind, and the
    // tag alone tells how many components count.
    explicit Variable(const Math::vec2& v) : type_(VEC2), vec4_(v.x, v.y, 0, 0) {}
    explicit Variable(const Math::vec3& v) : type_(VEC3), vec4_(v, 0) {}
    explicit Variable(const Math::vec4& v) : type_(VEC4), vec4_(v) {}
    explicit Variable(const Math::dvec2& v) : type_(DVEC2), dvec4_(v.x, v.y, 0, 0) {}
    explicit Variable(const Math::dvec3& v) : type_(DVEC3), dvec4_(v, 0) {}
    explicit Variable(const Math::dvec4& v) : type_(DVEC4), dvec4_(v) {}
    explicit Variable(const Math::ivec2& v) : type_(IVEC2), ivec4_(v.x, v.y, 0, 0) {}
    explicit Variable(const Math::ivec3& v) : type_(IVEC3), ivec4_(v, 0) {}
    explicit Variable(const Math::ivec4& v) : type_(IVEC4), ivec4_(v) {}
    explicit Variable(const Math::mat4& v) : type_(MAT4), mat4_(v) {}
    explicit Variable(const Math::dmat4& v) : type_(DMAT4), dmat4_(v) {}
    explicit Variable(const Math::quat& v) : type_(QUAT), quat_(v) {}
    // A null pointer becomes an empty string, since std::string must not be built from null.
    explicit Variable(const char* v) : type_(STRING), string_(v ? v : "") {}

    int getType() const { return type_; }
    bool isNumber() const { return type_ <= DOUBLE; }

    // Both arms become double before the cast, which drops the fraction: 2.9 gives 2 and -2.9
    // gives -2. The value must fit an int, as converting a double beyond its range is undefined.
    int getInt() const { return isNumber() ? int(type_ == LONG ? long_ : number_) : 0; }
    long long getLong() const { return type_ == LONG ? long_ : isNumber() ? (long long)number_ : 0; }
    float getFloat() const { return isNumber() ? float(number_) : 0.0f; }
    double getDouble() const { return isNumber() ? number_ : 0.0; }
    // The tag must match exactly from here on: a held VEC3 or DVEC2 gives a default vec2, not a
    // shortened or converted one.
    Math::vec2 getVec2() const { return type_ == VEC2 ? Math::vec2(vec4_.x, vec4_.y) : Math::vec2(); }
    Math::vec3 getVec3() const { return type_ == VEC3 ? vec4_.xyz() : Math::vec3(); }
    Math::vec4 getVec4() const { return type_ == VEC4 ? vec4_ : Math::vec4(); }
    Math::dvec2 getDVec2() const { return type_ == DVEC2 ? Math::dvec2(dvec4_.x, dvec4_.y) : Math::dvec2(); }
    Math::dvec3 getDVec3() const { return type_ == DVEC3 ? dvec4_.xyz() : Math::dvec3(); }
    Math::dvec4 getDVec4() const { return type_ == DVEC4 ? dvec4_ : Math::dvec4(); }
    Math::ivec2 getIVec2() const { return type_ == IVEC2 ? Math::ivec2(ivec4_.x, ivec4_.y) : Math::ivec2(); }
    Math::ivec3 getIVec3() const { return type_ == IVEC3 ? ivec4_.xyz() : Math::ivec3(); }
    Math::ivec4 getIVec4() const { return type_ == IVEC4 ? ivec4_ : Math::ivec4(); }
    Math::mat4 getMat4() const { return type_ == MAT4 ? mat4_ : Math::mat4(); }
    Math::dmat4 getDMat4() const { return type_ == DMAT4 ? dmat4_ : Math::dmat4(); }
    Math::quat getQuat() const { return type_ == QUAT ? quat_ : Math::quat(); }
    // The pointer leads into string_, so it holds only until this variable is assigned or
    // destroyed.
    const char* getString() const { return type_ == STRING ? string_.c_str() : ""; }

private:
    // A default-made variable is therefore the int 0, not a separate empty state.
    Type type_ = INT;
    double number_ = 0;
    // Filled only for LONG; for other types it stays 0, which is why getLong() checks the tag.
    long long long_ = 0;
    Math::vec4 vec4_;
    Math::dvec4 dvec4_;
    Math::ivec4 ivec4_;
    Math::mat4 mat4_;
    Math::dmat4 dmat4_;
    Math::quat quat_;
    std::string string_;
};

}  // namespace Unigine
