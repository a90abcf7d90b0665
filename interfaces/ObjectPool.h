// "ObjectPool": makes and takes back objects by class name; the plug-in gets
// its three packet unpackers from it.
//
// Lifetime: the plug-in keeps a plain pointer to the pool from Init until
// Uninit has returned; keep the pool alive that long.
#pragma once

#include "X7SDK.h"

// Base of every object the pool makes. The destructor is public so that the
// pool can delete what it made; the plug-in never deletes a pool object, it
// hands it back with ReleaseObject.
class IPoolObject {
public:
    virtual ~IPoolObject() = default;
};

class IObjectPool : public IService {
public:
    // A new object of the named class, or null when the pool cannot make it
    // (the plug-in then goes without it). It is the caller's until handed
    // back with ReleaseObject. Each Init asks, in this order, for
    // "TX7CommDataUnpacker" (an IX7CommDataUnpacker), "TBiz1Unpacker" and
    // "TBiz2Unpacker" (each an IBizUnpacker) and static_casts the answer to
    // that interface, so answer an object of exactly that interface. A
    // second Init first hands the objects of the first back. The name view
    // is valid only during the call.
    virtual IPoolObject* CreateObject(std::string_view className) = 0;
    // Takes back an object made by CreateObject; never called with null,
    // never twice for one object. Called by Uninit (or a second Init) in the
    // order of creation; the plug-in no longer touches the object after.
    virtual void ReleaseObject(IPoolObject* object) = 0;

protected:
    ~IObjectPool() = default;
};
