/*
 * Holds a rectangle as a minimum and a maximum per axis and refuses, with a CTBException, a change
 * that would put a minimum above its maximum. SetBounds replaces all four sides together, while
 * the single setters compare with the opposite side as currently stored, so the order of single
 * calls matters. Equal sides are allowed and give a width or height of 0.
 */
#pragma once

#include "core/tool/gis/terrain/chunk/CTBException.h"

namespace ctb {

// An axis-aligned rectangle whose minimum never exceeds its maximum.
template <typename T>
class Bounds
{
public:
    Bounds() = default;
    Bounds(T minX, T minY, T maxX, T maxY) { SetBounds(minX, minY, maxX, maxY); }

    void SetBounds(T minX, T minY, T maxX, T maxY)
    {
        // Both checks come before the first assignment, so a throw leaves the old rectangle whole.
        if (minX > maxX)
            throw CTBException("The minimum X value is greater than the maximum X value");
        if (minY > maxY)
            throw CTBException("The minimum Y value is greater than the maximum Y value");
        minX_ = minX;
        minY_ = minY;
        maxX_ = maxX;
        maxY_ = maxY;
    }

    T GetMinX() const { return minX_; }
    T GetMinY() const { return minY_; }
    T GetMaxX() const { return maxX_; }
    T GetMaxY() const { return maxY_; }
    T GetWidth() const { return maxX_ - minX_; }
    T GetHeight() const { return maxY_ - minY_; }

    // Moving from 0..0 to 5..9 needs SetMaxX(9) first; SetMinX(5) first would throw, as 5 exceeds
    // the stored maximum 0.
    void SetMinX(T value)
    {
        if (value > maxX_)
            throw CTBException("The value is greater than the maximum X value");
        minX_ = value;
    }
    void SetMinY(T value)
    {
        if (value > maxY_)
            throw CTBException("The value is greater than the maximum Y value");
        minY_ = value;
    }
    void SetMaxX(T value)
    {
        if (value < minX_)
            throw CTBException("The value is less than the minimum X value");
        maxX_ = value;
    }
    void SetMaxY(T value)
    {
        if (value < minY_)
            throw CTBException("The value is less than the minimum Y value");
        maxY_ = value;
    }

    bool operator==(const Bounds& other) const
    {
        return minX_ == other.minX_ && minY_ == other.minY_ && maxX_ == other.maxX_ && maxY_ == other.maxY_;
    }
    bool operator!=(const Bounds& other) const { return !(*this == other); }

private:
    T minX_ = 0;
    T minY_ = 0;
    T maxX_ = 0;
    T maxY_ = 0;
};

}  // namespace ctb
