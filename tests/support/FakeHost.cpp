/*
 * Answers service requests from maps and a factory that a test fills in, noting each name asked
 * for before the lookup, so misses are recorded too. The host hands out pointers to its own
 * members, so it must outlive anything still holding a service.
 */
#include "support/FakeHost.h"

namespace fake {

std::string Translator::Translate(std::string_view key, std::string_view defaultText) {
    keysAsked.emplace_back(key);
    auto it = translations.find(std::string(key));
    return it != translations.end() ? it->second : std::string(defaultText);
}

Variant Config::ReadValue(std::string_view name) {
    namesAsked.emplace_back(name);
    auto it = values.find(std::string(name));
    return it != values.end() ? it->second : Variant();
}

IPoolObject* ObjectPool::CreateObject(std::string_view className) {
    created.emplace_back(className);
    IPoolObject* object = factory ? factory(className) : nullptr;
    // A null from the factory is not counted, so live covers only objects really handed out.
    if (object) ++live;
    return object;
}

void ObjectPool::ReleaseObject(IPoolObject* object) {
    // Kept for comparing addresses only, since the object is deleted below.
    released.push_back(object);
    --live;
    delete object;
}

void Comm::SetPacketCallback(PacketCallback cb, int32_t) {
    ++calls;
    callback = cb;
}

bool Comm::Deliver(const void* data, int32_t length, int32_t tag) {
    if (!callback) return false;
    callback(data, length, tag);
    return true;
}

Host::Host() {
    services_[u"Internationalization"] = &translator;
    services_[u"Config"] = &config;
    services_[u"ObjectPool"] = &pool;
    services_[u"X7Comm"] = &comm;
    services_[u"SysIniConfig"] = &sysIni;
}

IService* Host::GetService(std::u16string_view name) {
    asked.emplace_back(name);
    auto it = services_.find(std::u16string(name));
    return it != services_.end() ? it->second : nullptr;
}

Host& Host::Without(std::u16string_view name) {
    // Only the registry entry goes; the member stays, and GetService then answers null for the
    // name.
    services_.erase(std::u16string(name));
    return *this;
}

}  // namespace fake
