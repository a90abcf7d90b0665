/*
 * Creates objects through a replaceable factory and keeps their addresses in a set, which decides
 * what a release may delete and what is left for the destructor.
 */
#include "host/services/ObjectPoolService.h"

#include <cstdio>

#include "codec/Unpackers.h"

namespace host {

ObjectPoolService::ObjectPoolService() : ObjectPoolService(&CreateUnpacker) {}

ObjectPoolService::ObjectPoolService(Factory factory) : factory_(std::move(factory)) {}

ObjectPoolService::~ObjectPoolService() {
    for (IPoolObject* object : live_) delete object;
}

IPoolObject* ObjectPoolService::CreateObject(std::string_view className) {
    IPoolObject* object = factory_ ? factory_(className) : nullptr;
    // A null from the factory is passed on but not recorded.
    if (object) live_.insert(object);
    return object;
}

void ObjectPoolService::ReleaseObject(IPoolObject* object) {
    // Deleting a pointer we never made, or twice, would corrupt the heap.
    if (live_.erase(object) == 0) {
        // A null pointer ends up here too, since none is ever recorded.
        std::fputs("commlog-host: object pool: ReleaseObject of an object it does not hold; ignored\n",
                   stderr);
        return;
    }
    delete object;
}

}  // namespace host
