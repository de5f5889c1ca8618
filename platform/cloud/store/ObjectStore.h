#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace LocalCloud {

class Store;

// An immutable stored object. md5 and size are those of the stored bytes;
// rawMd5 and rawSize those of the content (the same unless gzip).
struct StoredObject
{
    std::string id;
    std::string name;
    std::uint64_t size = 0;
    std::string md5;
    bool gzip = false;
    std::string rawMd5;
    std::uint64_t rawSize = 0;
};

// The files of "objects/<2 hex>/<id>" and their records. An object's file
// is named by its id alone, so no client text ever forms a path. Calls that
// take the store expect the caller to hold its lock.
class ObjectStore
{
public:
    // The data folder holding "objects/" and "tmp/".
    void SetRoot(const std::string& dataFolder) { root_ = dataFolder; }

    // A fresh file name under "tmp/".
    std::string TempPath() const;

    // Moves the finished file into "objects/" and records it. None when the
    // file cannot be moved.
    std::optional<StoredObject> Adopt(Store& store, const std::string& file, StoredObject object,
                                      std::int64_t now);
    std::optional<StoredObject> Find(Store& store, const std::string& id);
    // The same through the read connection, which the caller need not lock.
    std::optional<StoredObject> FindCommitted(Store& store, const std::string& id);
    std::string PathOf(const std::string& id) const;
    // Removes the object unless a resource, store file, VXM package slot or other record names it.
    void RemoveIfUnreferenced(Store& store, const std::string& id);

private:
    std::string root_;
};

// A new object id: a random lower-case UUID text.
std::string NewObjectId();

} // namespace LocalCloud
