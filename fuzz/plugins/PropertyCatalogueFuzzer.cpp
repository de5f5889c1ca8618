// Reads arbitrary bytes as a project's component property catalogue and
// builds the item data of every group from it, as the property
// information does for a model.
#include <QString>

#include <cstddef>
#include <cstdint>

#include "plugins/engine/comp/PropertyCatalogue.h"

// Qt 5.15's JSON parser leaks the array or object of a key given twice in one
// object ({"a":[1],"a":[2]}). Only Qt allocates here (the records are values),
// so leaks through Qt's own frames are left to Qt.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Core.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QList<QORA::UNIGINE::SPropertyGroup> groups;
    if (!QORA::UNIGINE::ParsePropertyCatalogue(
            QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)), groups))
        return 0;
    for (const QORA::UNIGINE::SPropertyGroup& group : groups) QORA::UNIGINE::PropertyGroupData(group);
    return 0;
}
