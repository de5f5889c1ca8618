#include "platform/engine/detail/VectorLibrary.h"

#include "platform/os/LoadedLibrary.h"

namespace Unigine::detail {

namespace {

// Something of this library, whose file names the folder the vector library lies in.
const char anchor = 0;

}  // namespace

vector::VectorSource* createVectorSource(vector::MessageSink sink, std::string& failure) {
    static zkos::LibraryBeside library(&anchor, PLATFORM_ENGINE_VECTOR_LIBRARY);
    const auto create =
        library.ResolveFunction<vector::CreateVectorSourceFunction>(vector::kCreateVectorSourceEntry, failure);
    return create ? create(sink) : nullptr;
}

}  // namespace Unigine::detail
