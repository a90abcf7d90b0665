// "SysIniConfig": system settings with the two banner texts of the log
// window. Used only inside Init and not kept: the service need outlive no
// more than the Init call.
#pragma once

#include <string>

#include "X7SDK.h"

class ISysIniConfig : public IService {
public:
    // Each asked once per Init, title first. A text that is empty or only
    // blanks and control characters keeps the window's own banner line;
    // any other is shown exactly as answered, surrounding blanks included.
    virtual std::string GetBannerTitle() = 0;     // first banner line
    virtual std::string GetBannerSubtitle() = 0;  // second banner line

protected:
    ~ISysIniConfig() = default;
};
