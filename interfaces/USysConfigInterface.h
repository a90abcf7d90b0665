// "SysIniConfig": system settings with the two banner texts.
#pragma once

#include <string>

#include "X7SDK.h"

class ISysIniConfig : public IService {
public:
    virtual std::string GetBannerTitle() = 0;      // first banner line
    virtual std::string GetBannerSubtitle() = 0;   // second banner line

protected:
    ~ISysIniConfig() = default;
};
