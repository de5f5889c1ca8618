#pragma once

#include <cpl_port.h>

namespace ctb {

// An image-to-image transformer (GDALGenImgProjTransform) whose transforms
// from the destination skip its points north or south of the poles, which lie
// outside every projection's domain: they fail at once instead of reaching
// PROJ, which would report each one as an error. The pixel edges of a tile at
// a pole lie half a pixel beyond it.
struct PoleCheckedTransformer
{
    void* imageToImage = nullptr;  // owned
    double destination[6] = {};    // the destination geotransform, in degrees
};

// Takes over `imageToImage`, whose destination geotransform is `destination`.
PoleCheckedTransformer* CreatePoleChecked(void* imageToImage, const double destination[6]);
void DestroyPoleChecked(PoleCheckedTransformer* transformer);
// A GDALTransformerFunc over a PoleCheckedTransformer.
int CPL_STDCALL PoleCheckedTransform(void* transformer, int dstToSrc, int count, double* x, double* y, double* z,
                                     int* success);

}  // namespace ctb
