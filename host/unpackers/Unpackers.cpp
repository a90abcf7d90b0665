/*
 * Maps a class name, matched exactly and with its case, to a newly allocated unpacker that the
 * caller must release; other names give null.
 */
#include "host/unpackers/Unpackers.h"

#include "host/unpackers/TBizUnpacker.h"
#include "host/unpackers/TX7CommDataUnpacker.h"

IPoolObject* CreateUnpacker(std::string_view className) {
    if (className == "TX7CommDataUnpacker") return new TX7CommDataUnpacker();
    if (className == "TBiz1Unpacker") return new TBiz1Unpacker();
    if (className == "TBiz2Unpacker") return new TBiz2Unpacker();
    return nullptr;
}
