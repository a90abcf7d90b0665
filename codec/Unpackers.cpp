/*
 * Makes unpackers by exact, case-sensitive class name, so a name in different case gives null like
 * an unknown one.
 */
#include "codec/Unpackers.h"

#include "codec/TBizUnpacker.h"
#include "codec/TX7CommDataUnpacker.h"

IPoolObject* CreateUnpacker(std::string_view className) {
    if (className == "TX7CommDataUnpacker") return new TX7CommDataUnpacker();
    if (className == "TBiz1Unpacker") return new TBiz1Unpacker();
    if (className == "TBiz2Unpacker") return new TBiz2Unpacker();
    return nullptr;
}
