// Fake host services for the module's tests: each records what the module
// asked, and each can be left out of the registry.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CollectObject.h"
#include "ObjectPool.h"
#include "USysConfigInterface.h"
#include "X7CommObject.h"
#include "X7SDK.h"
#include "i18n.h"

namespace fake {

class Translator final : public ITranslator {
public:
    // Answers the default unless a translation is set for the key.
    std::string Translate(std::string_view key, std::string_view defaultText) override;
    std::map<std::string, std::string> translations;
    std::vector<std::string> keysAsked;
};

class Config final : public IConfig {
public:
    Variant ReadValue(std::string_view name) override;
    std::map<std::string, Variant> values;
    std::vector<std::string> namesAsked;
};

class ObjectPool final : public IObjectPool {
public:
    using Factory = std::function<IPoolObject*(std::string_view)>;
    IPoolObject* CreateObject(std::string_view className) override;
    void ReleaseObject(IPoolObject* object) override;

    Factory factory;                     // null factory makes nothing
    std::vector<std::string> created;    // class names asked for, in order
    std::vector<IPoolObject*> released;  // in order of release (already deleted)
    int live = 0;
};

class Comm final : public IX7Comm {
public:
    void SetPacketCallback(PacketCallback cb, int32_t tag) override;
    // Delivers a packet as the channel would; false when none is registered.
    bool Deliver(const void* data, int32_t length, int32_t tag = 0);
    bool Deliver(const std::vector<uint8_t>& bytes) {
        return Deliver(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    PacketCallback callback = nullptr;
    int calls = 0;
};

class SysIniConfig final : public ISysIniConfig {
public:
    std::string GetBannerTitle() override { return title; }
    std::string GetBannerSubtitle() override { return subtitle; }
    std::string title;
    std::string subtitle;
};

// The registry with all five services; remove one with Without(name).
class Host final : public IServiceRegistry {
public:
    Host();
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    IService* GetService(std::u16string_view name) override;

    Host& Without(std::u16string_view name);

    Translator translator;
    Config config;
    ObjectPool pool;
    Comm comm;
    SysIniConfig sysIni;
    int refs = 0;
    std::vector<std::u16string> asked;

private:
    std::map<std::u16string, IService*> services_;
};

}  // namespace fake
