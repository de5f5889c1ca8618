/*
 * Wraps GDAL's image-to-image transformer so that destination points beyond 90 degrees of latitude
 * are marked as failed and never projected. CreatePoleChecked pairs the transformer with a copy of
 * the destination geotransform, PoleCheckedTransform receives that pair as its opaque argument,
 * and DestroyPoleChecked frees both.
 */
#include "core/tool/gis/gdal/terrain/PoleCheckedTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gdal_alg.h>

namespace ctb {

PoleCheckedTransformer* CreatePoleChecked(void* imageToImage, const double destination[6])
{
    auto* checked = new PoleCheckedTransformer;
    checked->imageToImage = imageToImage;
    std::copy_n(destination, 6, checked->destination);
    return checked;
}

void DestroyPoleChecked(PoleCheckedTransformer* transformer)
{
    if (transformer == nullptr)
        return;
    GDALDestroyGenImgProjTransformer(transformer->imageToImage);
    delete transformer;
}

int CPL_STDCALL PoleCheckedTransform(void* transformer, int dstToSrc, int count, double* x, double* y, double* z,
                                     int* success)
{
    auto* checked = static_cast<PoleCheckedTransformer*>(transformer);
    // These points are source pixels, to which the destination geotransform does not apply.
    if (!dstToSrc)
        return GDALGenImgProjTransform(checked->imageToImage, dstToSrc, count, x, y, z, success);
    const double* gt = checked->destination;
    std::vector<int> inside;
    inside.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        // With gt[3] = 90.5, gt[4] = 0 and gt[5] = -1, y = 0 gives 90.5 and fails, while y = 1
        // gives 89.5 and passes. A NaN fails as well.
        if (std::fabs(gt[3] + x[i] * gt[4] + y[i] * gt[5]) <= 90.0)
            inside.push_back(i);
        else
            success[i] = FALSE;
    }
    if (inside.size() == std::size_t(count))
        return GDALGenImgProjTransform(checked->imageToImage, dstToSrc, count, x, y, z, success);
    const auto n = inside.size();
    std::vector<double> xs(n), ys(n), zs(n);
    std::vector<int> done(n, FALSE);
    for (std::size_t k = 0; k < n; ++k) {
        xs[k] = x[inside[k]];
        ys[k] = y[inside[k]];
        zs[k] = z != nullptr ? z[inside[k]] : 0.0;
    }
    if (n > 0)
        GDALGenImgProjTransform(checked->imageToImage, dstToSrc, static_cast<int>(n), xs.data(), ys.data(), zs.data(),
                                done.data());
    // Results return to their original positions; skipped points keep their input coordinates.
    for (std::size_t k = 0; k < n; ++k) {
        x[inside[k]] = xs[k];
        y[inside[k]] = ys[k];
        if (z != nullptr)
            z[inside[k]] = zs[k];
        success[inside[k]] = done[k];
    }
    // Failures are reported per point through `success`, not by the return value.
    return TRUE;
}

}  // namespace ctb
