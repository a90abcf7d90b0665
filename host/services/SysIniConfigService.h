// "SysIniConfig": BannerTitle and BannerSubtitle of the host INI's
// [SysIniConfig] section.
#pragma once

#include <string>

#include "USysConfigInterface.h"

namespace host {

class IniFile;

class SysIniConfigService final : public ISysIniConfig {
public:
    SysIniConfigService() = default;
    // Without a file both texts are empty.
    explicit SysIniConfigService(const IniFile* ini);

    std::string GetBannerTitle() override { return title_; }
    std::string GetBannerSubtitle() override { return subtitle_; }

private:
    std::string title_;
    std::string subtitle_;
};

}  // namespace host
