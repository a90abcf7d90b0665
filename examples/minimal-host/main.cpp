// minimal-host: the smallest host of the comm-log plug-in. It implements the
// service registry, a translator and the comm channel from the SDK headers
// alone, loads the plug-in with dlopen, binds it, delivers two packets
// through the callback the plug-in registered and checks that the log holds
// them. Exit status 0 on success, 1 with a message on the first failure.
//
//   QT_QPA_PLATFORM=offscreen minimal-host -NetTap
//
// The plug-in reads "-NetTap" from the process's own command line.
#include <dlfcn.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CommLog.h"
#include "X7CommObject.h"
#include "i18n.h"

namespace {

// No translations: the log shows its built-in texts.
class Translator final : public ITranslator {
public:
    std::string Translate(std::string_view, std::string_view defaultText) override {
        return std::string(defaultText);
    }
};

// The comm channel: one callback, called on this (the GUI) thread.
class Channel final : public IX7Comm {
public:
    void SetPacketCallback(PacketCallback callback, int32_t tag) override {
        callback_ = callback;
        tag_ = tag;
    }
    bool Registered() const { return callback_ != nullptr; }
    void Deliver(const std::vector<uint8_t>& packet) const {
        if (callback_) callback_(packet.data(), static_cast<int32_t>(packet.size()), tag_);
    }

private:
    PacketCallback callback_ = nullptr;
    int32_t tag_ = 0;
};

// Services live as long as the registry, which outlives the plug-in's use.
// No object pool: the plug-in then keeps packets without decoding them.
class Registry final : public IServiceRegistry {
public:
    void AddRef() override { ++references; }
    void Release() override { --references; }
    IService* GetService(std::u16string_view name) override {
        if (name == u"Internationalization") return static_cast<ITranslator*>(&translator);
        if (name == u"X7Comm") return static_cast<IX7Comm*>(&channel);
        return nullptr;
    }

    int references = 0;
    Translator translator;
    Channel channel;
};

// The loaded plug-in. Uninit (harmless when already done) always comes
// before dlclose: the log window's code must not go while the window exists.
class Plugin {
public:
    ~Plugin() {
        if (Uninit) Uninit();
        if (handle_) dlclose(handle_);
    }
    bool Load(const char* path, std::string& error) {
        handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error = why ? why : path;
            return false;
        }
        return Resolve("Init", Init, error) && Resolve("Uninit", Uninit, error) &&
               Resolve("ShowCommForm", ShowCommForm, error) && Resolve("SetLogNum", SetLogNum, error);
    }

    InitFn Init = nullptr;
    UninitFn Uninit = nullptr;
    ShowCommFormFn ShowCommForm = nullptr;
    SetLogNumFn SetLogNum = nullptr;

private:
    template <typename Fn>
    bool Resolve(const char* name, Fn& out, std::string& error) {
        out = reinterpret_cast<Fn>(dlsym(handle_, name));
        if (!out) error = std::string("the plug-in lacks the export ") + name;
        return out != nullptr;
    }

    void* handle_ = nullptr;
};

int Fail(const std::string& what) {
    std::fprintf(stderr, "minimal-host: %s\n", what.c_str());
    return 1;
}

// The log window's record counter, found by its object name.
std::string Counter(const QWidget& owner) {
    const auto* label = owner.findChild<QLabel*>("countpos");
    return label ? label->text().toStdString() : "(no counter)";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);  // the plug-in makes widgets: it must exist first
    Registry registry;
    QWidget owner;  // destroyed after the plug-in has let go of it
    Plugin plugin;
    std::string error;
    if (!plugin.Load(COMINFO_PLUGIN, error)) return Fail("cannot load " COMINFO_PLUGIN ": " + error);

    if (!plugin.Init(&owner, &registry)) return Fail("Init answered false; start minimal-host with -NetTap");
    if (registry.references != 0) return Fail("Init kept a reference to the registry");
    if (!registry.channel.Registered()) return Fail("Init registered no packet callback");

    plugin.SetLogNum(1, 100);  // capture on, room for 100 packets
    registry.channel.Deliver({0x01, 0x02, 0x03, 0x04});
    registry.channel.Deliver({0x05, 0x06});
    if (Counter(owner) != "1/2") return Fail("after two packets the counter reads " + Counter(owner));

    if (!plugin.ShowCommForm()) return Fail("ShowCommForm answered false");
    plugin.Uninit();
    if (registry.channel.Registered()) return Fail("Uninit left the packet callback registered");

    std::printf("minimal-host: the plug-in captured 2 packets and let go cleanly\n");
    return 0;
}
