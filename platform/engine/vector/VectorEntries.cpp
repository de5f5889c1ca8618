// The library's C entry, which the engine's Dataset resolves by name.
#include "platform/engine/vector/GdalVectorSource.h"

extern "C" {

__attribute__((visibility("default"))) Unigine::vector::VectorSource* ZkEngineCreateVectorSource(
    Unigine::vector::MessageSink sink) {
    return new Unigine::vector::GdalVectorSource(sink);
}

}
