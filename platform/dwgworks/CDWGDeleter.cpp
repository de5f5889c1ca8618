/*
 * Frees the arrays from the inside out and resets them to null and zero, so deleting the same
 * variable twice does nothing the second time.
 */
#include "platform/dwgworks/CDwgElement.h"

void CDWGDeleter::Delete(SElementArray& elements)
{
    for (std::int32_t i = 0; i < elements.count; ++i) delete elements.data[i];
    delete[] elements.data;
    elements = {};
}

void CDWGDeleter::Delete(SDwgPointArray& points)
{
    delete[] points.data;
    points = {};
}

void CDWGDeleter::Delete(SDwgDoubleArray& values)
{
    delete[] values.data;
    values = {};
}

void CDWGDeleter::Delete(SDwgFaceArray& faces)
{
    // The corner arrays go first, while the faces still hold their pointers.
    for (std::int32_t i = 0; i < faces.count; ++i) delete[] faces.data[i].data;
    delete[] faces.data;
    faces = {};
}
