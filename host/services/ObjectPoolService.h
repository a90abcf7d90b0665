// "ObjectPool": makes the unpackers by class name and takes them back.
#pragma once

#include <functional>
#include <set>
#include <string_view>

#include "ObjectPool.h"

namespace host {

class ObjectPoolService final : public IObjectPool {
public:
    using Factory = std::function<IPoolObject*(std::string_view className)>;

    // By default the pool makes the host's three unpackers.
    ObjectPoolService();
    explicit ObjectPoolService(Factory factory);
    // Frees what was never handed back.
    ~ObjectPoolService();
    ObjectPoolService(const ObjectPoolService&) = delete;
    ObjectPoolService& operator=(const ObjectPoolService&) = delete;

    IPoolObject* CreateObject(std::string_view className) override;
    // Objects the pool did not make, or already took back, are left alone.
    void ReleaseObject(IPoolObject* object) override;

    size_t Live() const { return live_.size(); }

private:
    Factory factory_;
    std::set<IPoolObject*> live_;
};

}  // namespace host
