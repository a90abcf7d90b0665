// The unpackers the object pool makes by class name.
#pragma once

#include <string_view>

#include "ObjectPool.h"

// A new "TX7CommDataUnpacker" (an IX7CommDataUnpacker), "TBiz1Unpacker" or
// "TBiz2Unpacker" (each an IBizUnpacker), or null for any other name. The
// caller owns the object and deletes it through IPoolObject's destructor.
// Each derives singly and non-virtually from its interface, so a
// static_cast from IPoolObject* to that interface is valid.
IPoolObject* CreateUnpacker(std::string_view className);
