/*
 * Answers property queries on loaded items, giving an empty map for a product type without stored
 * values.
 */
#include "platform/zkimdb/detail/ProjectItems.h"

namespace ZKIMEXPIMP::Interface::detail {

ZKIMPropertyMap PropertyProvider::GetProductProperties(std::uint32_t productType) const
{
    const auto found = product.find(productType);
    return found == product.end() ? ZKIMPropertyMap() : found->second;
}

IZKIMPropertyProvider* Template::GetPropertyProvider(bool create)
{
    // The provider is a member, so create allocates nothing; it only lets an empty one be
    // returned.
    return create || !properties.Empty() ? &properties : nullptr;
}

IZKIMPropertyProvider* Component::GetPropertyProvider(bool create)
{
    return create || !properties.Empty() ? &properties : nullptr;
}

}  // namespace ZKIMEXPIMP::Interface::detail
