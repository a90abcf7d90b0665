// Host SDK base of the communication-log plug-in libcominfo.so: the value
// type that crosses the contracts, the service base and the reference-counted
// service registry a host hands to Init.
//
// The contract, in brief (CommLog.h has the exports):
// - Header only. A host implements every class in these headers itself and
//   links nothing of ours; it loads the plug-in with dlopen.
// - Contract version COMMLOG_CONTRACT_VERSION. The plug-in's soname carries
//   the same number (libcominfo.so.1 for version 1), so a host built against
//   these headers loads a plug-in of its own contract by that name.
// - Classes cross the boundary as C++ vtables, std::string and
//   std::u16string_view: host and plug-in must share the C++ ABI (g++ or
//   clang with libstdc++) and Qt 6, both from the same distribution.
// - One thread. Every export and every host operation runs on the host's
//   user-interface thread, the thread of its QApplication; the plug-in
//   starts no thread and takes no lock.
// - Texts are 8-bit std::string in UTF-8, service names UTF-16. Answers are
//   std::string by value; a string_view argument is valid only during the
//   call, so copy it to keep it.
// - Truth values of the exports are one byte; any non-zero byte is true.
// - Host services are the host's: the plug-in keeps plain pointers to some
//   of them (see each header for how long) and never deletes one.
// - A missing service (GetService answers null) only switches off what
//   needs it; it is never an error.
// - Exceptions: one that a host operation throws during Init passes through
//   Init to the host; the packet callback never throws into the channel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

// The version of the contract these headers describe. Bumped, together with
// the plug-in's soname, whenever an export, a class, an operation or the
// order of operations in a class changes, since the plug-in calls host
// objects through their vtables. Comments never bump it.
#define COMMLOG_CONTRACT_VERSION 1

// A small variant: null, integer, float or 8-bit text (UTF-8 on Linux).
// A value type, copied freely; it owns its text. Integers are held as 64-bit
// values whichever constructor made them. The As... accessors answer 0, 0.0
// or empty text for a value of another kind, never throw.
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

// Base of every service object the registry hands out. The plug-in never
// deletes a service (the destructor is protected for that reason); the host
// owns them and keeps each alive as long as its own header says.
class IService {
protected:
    ~IService() = default;
};

// The service registry passed to Init. Reference counted: the plug-in takes
// one reference on entry to Init and releases it on every way out of Init,
// also when Init answers false or a host operation throws. It keeps no
// pointer to the registry afterwards, so the host may free it once Init has
// returned and the count allows.
class IServiceRegistry {
public:
    // Takes one reference. Called once per Init, first of all.
    virtual void AddRef() = 0;
    // Drops the reference AddRef took; called exactly once for each AddRef.
    // The host decides what happens at zero.
    virtual void Release() = 0;
    // The service of that name, or null when the host has none; null is no
    // error and only skips what needs the service. Called by Init alone, in
    // this order, each name at most once per Init: "Internationalization"
    // (an ITranslator, asked even when Init then refuses), "Config"
    // (IConfig), "ObjectPool" (IObjectPool), "X7Comm" (IX7Comm),
    // "SysIniConfig" (ISysIniConfig). The plug-in static_casts the answer
    // to the interface the name stands for, so convert your object to that
    // interface first and then to IService*; an object of another interface
    // under a name cannot be detected and is undefined behaviour.
    virtual IService* GetService(std::u16string_view name) = 0;

protected:
    ~IServiceRegistry() = default;
};

// "Config": host configuration values by name. Used only inside Init and
// not kept: the service need outlive no more than the Init call.
class IConfig : public IService {
public:
    // The value named, or a null variant when it is not configured. The
    // plug-in asks once per Init, for "LogFile": the dump file its save
    // button writes every record to. The answer is turned into text (null
    // or empty: no file, the button asks for one); missing directories of
    // the path are created at once, and a path that is unusable is dropped
    // without a message.
    virtual Variant ReadValue(std::string_view name) = 0;

protected:
    ~IConfig() = default;
};
