// An object pool that lends unpackers its owner keeps: each class name is
// answered with the one given (null for none), and nothing handed back is
// freed. For windows bound to unpackers a test or benchmark holds itself.
#pragma once

#include <string_view>

#include "CollectObject.h"
#include "ObjectPool.h"
#include "X7CommObject.h"

namespace support {

class LendingPool final : public IObjectPool {
public:
    LendingPool(IX7CommDataUnpacker* header, IBizUnpacker* biz1, IBizUnpacker* biz2)
        : header_(header), biz1_(biz1), biz2_(biz2) {}
    IPoolObject* CreateObject(std::string_view className) override {
        if (className == "TX7CommDataUnpacker") return header_;
        if (className == "TBiz1Unpacker") return biz1_;
        if (className == "TBiz2Unpacker") return biz2_;
        return nullptr;
    }
    void ReleaseObject(IPoolObject*) override {}

private:
    IX7CommDataUnpacker* header_;
    IBizUnpacker* biz1_;
    IBizUnpacker* biz2_;
};

}  // namespace support
