// "ObjectPool": makes and takes back objects by class name.
#pragma once

#include "X7SDK.h"

// Base of every object the pool makes.
class IPoolObject {
public:
    virtual ~IPoolObject() = default;
};

class IObjectPool : public IService {
public:
    // A new object of the named class, or null when the pool cannot make it.
    // It is the caller's until handed back with ReleaseObject. The module
    // asks for "TX7CommDataUnpacker" (an IX7CommDataUnpacker), "TBiz1Unpacker"
    // and "TBiz2Unpacker" (each an IBizUnpacker) and casts accordingly.
    virtual IPoolObject* CreateObject(std::string_view className) = 0;
    // Takes back an object made by CreateObject; never called with null.
    virtual void ReleaseObject(IPoolObject* object) = 0;

protected:
    ~IObjectPool() = default;
};
