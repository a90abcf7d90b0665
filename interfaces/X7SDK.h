// Host SDK base: the value type that crosses the contracts, the service base
// and the reference-counted service registry handed to Init.
//
// Contract version: see COMMLOG_CONTRACT_VERSION. Everything here is header
// only; a host implements these classes without linking anything of ours.
// All calls happen on the host's user-interface thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

// Bumped whenever a contract in interfaces/ changes incompatibly.
#define COMMLOG_CONTRACT_VERSION 1

// A small variant: null, integer, float or 8-bit text (UTF-8 on Linux).
class Variant {
public:
    Variant() = default;
    Variant(int32_t v) : value_(static_cast<int64_t>(v)) {}
    Variant(int64_t v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(const char* v) : value_(std::string(v ? v : "")) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsInteger() const { return std::holds_alternative<int64_t>(value_); }
    bool IsFloat() const { return std::holds_alternative<double>(value_); }
    bool IsText() const { return std::holds_alternative<std::string>(value_); }

    int64_t AsInteger() const { return IsInteger() ? std::get<int64_t>(value_) : 0; }
    double AsFloat() const { return IsFloat() ? std::get<double>(value_) : 0.0; }
    const std::string& AsText() const {
        static const std::string empty;
        return IsText() ? std::get<std::string>(value_) : empty;
    }

    // The value as display text: null gives empty text, numbers are decimal.
    std::string ToText() const {
        if (IsInteger()) return std::to_string(std::get<int64_t>(value_));
        if (IsFloat()) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(value_));
            return buf;
        }
        return AsText();
    }

private:
    std::variant<std::monostate, int64_t, double, std::string> value_;
};

// Base of every service object the registry hands out. The module never
// deletes a service; the host owns them.
class IService {
protected:
    ~IService() = default;
};

// The service registry passed to Init. Reference counted: the module takes
// one reference on entry to Init and releases it before Init returns.
class IServiceRegistry {
public:
    // Takes one reference.
    virtual void AddRef() = 0;
    // Drops one reference; the host decides what happens at zero.
    virtual void Release() = 0;
    // The service of that name, or null when the host has none. The module
    // casts the answer to the interface the name stands for:
    // "Internationalization" ITranslator, "Config" IConfig, "ObjectPool"
    // IObjectPool, "X7Comm" IX7Comm, "SysIniConfig" ISysIniConfig.
    virtual IService* GetService(std::u16string_view name) = 0;

protected:
    ~IServiceRegistry() = default;
};

// "Config": host configuration values by name.
class IConfig : public IService {
public:
    // The value named, or a null variant when it is not configured.
    virtual Variant ReadValue(std::string_view name) = 0;

protected:
    ~IConfig() = default;
};
