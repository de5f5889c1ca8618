#pragma once

#include <cstdint>

class CDwgElement;

// Arrays handed out by the DWG elements: a pointer and a count. Every array a
// getter returns is the caller's, freed with the matching CDWGDeleter::Delete.

struct SDwgPoint
{
    double x = 0;
    double y = 0;
    double z = 0;
};

struct CDwgVector
{
    double x = 0;
    double y = 0;
    double z = 0;
};

struct SDwgPointArray
{
    SDwgPoint* data = nullptr;
    std::int32_t count = 0;
};

struct SDwgDoubleArray
{
    double* data = nullptr;
    std::int32_t count = 0;
};

// One corner of a face: a vertex index and a flag (1: the edge from this corner
// to the next is invisible).
struct SDwgFaceEntry
{
    std::uint32_t index = 0;
    std::uint8_t flag = 0;
};

struct SDwgFace
{
    SDwgFaceEntry* data = nullptr;
    std::int32_t count = 0;
};

struct SDwgFaceArray
{
    SDwgFace* data = nullptr;
    std::int32_t count = 0;
};

// The elements of a drawing; no entry is null.
struct SElementArray
{
    CDwgElement** data = nullptr;
    std::int32_t count = 0;
};

// Frees an array (and for elements, every element) and leaves it empty; safe
// on an empty one.
class CDWGDeleter
{
public:
    static void Delete(SElementArray& elements);
    static void Delete(SDwgPointArray& points);
    static void Delete(SDwgDoubleArray& values);
    static void Delete(SDwgFaceArray& faces);
};
