#include "core/tool/gis/CZKTLGdalImage.h"

#include <gdal_priv.h>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/util/detail/NativePath.h"

namespace ZKSmartTool {

CZKTLGdalImage::CZKTLGdalImage()
{
    CZKTLGdalTool::GetInstance()->InitGDAL();
}

CZKTLGdalImage::~CZKTLGdalImage()
{
    if (dataset_ != nullptr)
        GDALClose(dataset_);
}

bool CZKTLGdalImage::Open(const std::wstring& path)
{
    if (dataset_ != nullptr)
        GDALClose(dataset_);
    const std::string native = detail::toNativePath(path).string();
    dataset_ = GDALDataset::Open(native.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY);
    valid_ = dataset_ != nullptr;
    return valid_;
}

bool CZKTLGdalImage::IsValid() const
{
    return valid_;
}

std::int32_t CZKTLGdalImage::GetWidth() const
{
    return dataset_ != nullptr ? dataset_->GetRasterXSize() : 0;
}

std::int32_t CZKTLGdalImage::GetHeight() const
{
    return dataset_ != nullptr ? dataset_->GetRasterYSize() : 0;
}

std::int32_t CZKTLGdalImage::GetChannels() const
{
    return dataset_ != nullptr ? dataset_->GetRasterCount() : 0;
}

GDALDataset* CZKTLGdalImage::GetDataset() const
{
    return dataset_;
}

}  // namespace ZKSmartTool
