#include "module/Module.h"

#include "ObjectPool.h"
#include "USysConfigInterface.h"
#include "X7CommObject.h"
#include "logformat/AsciiCase.h"
#include "platform/MessageBox.h"

namespace module {

QPointer<TfrmComminfo> frmComminfo;
ITranslator* GTranslator = nullptr;

namespace {

// Holds one reference to the registry for as long as Init runs.
class RegistryReference {
public:
    explicit RegistryReference(IServiceRegistry& host) : host_(host) { host_.AddRef(); }
    ~RegistryReference() { host_.Release(); }
    RegistryReference(const RegistryReference&) = delete;
    RegistryReference& operator=(const RegistryReference&) = delete;

private:
    IServiceRegistry& host_;
};

template <class Service>
Service* Lookup(IServiceRegistry& host, std::u16string_view name) {
    // The cast checks nothing at run time, so name and Service must belong together.
    return static_cast<Service*>(host.GetService(name));
}

}  // namespace

bool HasCmdSwitch(const std::string& sw, platform::OutsideWorld& world) {
    // The whole argument has to equal the switch: "-nettap" matches, "-NetTap=1" does not.
    for (const std::string& argument : world.CommandLineArguments())
        if (logformat::EqualsIgnoreCase(argument, sw)) return true;
    return false;
}

void OnCommData(const void* data, int32_t length, int32_t) {
    if (!data || length == 0 || !frmComminfo) return;
    try {
        frmComminfo->AddPacket(data, length);
    } catch (...) {
        // Nothing may unwind into the host's channel.
    }
}

bool Init(QWidget* owner, IServiceRegistry* host, platform::OutsideWorld& world) {
    if (!host) return false;
    RegistryReference reference(*host);
    // Stored before the switch is tested, so ShowCommForm can translate its refusal even after
    // Init has answered false.
    GTranslator = Lookup<ITranslator>(*host, u"Internationalization");
    if (!HasCmdSwitch(kNetTapSwitch, world)) return false;
    // A second Init keeps a living window together with the owner and world it was made with.
    if (!frmComminfo) frmComminfo = new TfrmComminfo(owner, world);
    if (!frmComminfo) return false;
    TfrmComminfo& form = *frmComminfo;

    if (auto* config = Lookup<IConfig>(*host, u"Config"))
        form.SetLogFile(config->ReadValue("LogFile").ToText());

    // A second Init hands the earlier unpackers back before making new ones.
    form.ReleaseUnpackers();
    form.BindObjectPool(Lookup<IObjectPool>(*host, u"ObjectPool"), GTranslator);
    form.BindComm(Lookup<IX7Comm>(*host, u"X7Comm"), &OnCommData);
    form.SetAutoRoll(true);

    // Without the service both stay empty, and SetBanners is still called.
    std::string title;
    std::string subtitle;
    if (auto* sysIni = Lookup<ISysIniConfig>(*host, u"SysIniConfig")) {
        title = sysIni->GetBannerTitle();
        subtitle = sysIni->GetBannerSubtitle();
    }
    form.SetBanners(title, subtitle);
    return true;
}

void Uninit() {
    if (!frmComminfo) return;
    // Both calls need the living window, so they come before delete.
    TfrmComminfo* form = frmComminfo;
    form->UnregisterCallback();
    form->ReleaseUnpackers();
    delete form;
    frmComminfo = nullptr;
}

bool ShowCommForm(platform::OutsideWorld& world) {
    if (HasCmdSwitch(kNetTapSwitch, world)) {
        if (!frmComminfo) return false;
        // Showing paints, and an error box there runs an event loop in
        // which the host may free the window.
        // A window coming into view comes up on top; only one already shown
        // needs raising (which some platforms cannot, and warn of).
        const bool shown = frmComminfo->isVisible();
        frmComminfo->show();
        if (!frmComminfo) return false;
        if (shown) frmComminfo->raise();
        frmComminfo->activateWindow();
        return frmComminfo->isVisible();
    }
    const std::string caption = GTranslator ? GTranslator->Translate("warning", "警告") : "警告";
    const std::string text = GTranslator
                                 ? GTranslator->Translate("noRitViewLog", "对不起,你无权查看通讯日志。")
                                 : "对不起,你无权查看通讯日志。";
    world.ShowMessage(nullptr, text, caption, platform::kIconWarning);
    return false;
}

void SetLogNum(bool enabled, int32_t count) {
    // Settings made while there is no window are dropped, not kept for a later Init.
    if (!frmComminfo) return;
    frmComminfo->SetLogEnabled(enabled);
    frmComminfo->SetMaxRecords(count);
}

}  // namespace module
