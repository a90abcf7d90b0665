// The command line of commlog-host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/app/Actions.h"
#include "host/feeds/MakeFeed.h"
#include "host/services/CommChannel.h"

namespace host {

struct Options {
    bool help = false;
    bool version = false;
    std::string configPath;  // empty: commlog-host.ini beside the program, if there
    std::string modulePath;  // empty: DefaultModuleName() beside the program
    FeedSettings feed;
    CommChannel::Limits queue;
    int32_t capacity = 1000;
    bool capture = true;
    std::string language = "zh";
    bool show = false;
    std::vector<Action> actions;
    std::string statePath;
    std::string screenshotPath;
    std::string listScreenshotPath;
    bool exit = false;
};

// args without the program name. On a bad option or value: nullopt and a
// message naming it.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

// The plug-in's file name, the soname of the contract the host is built
// for: the build tree and the installed private directory hold it so.
std::string DefaultModuleName();

// The --help text.
std::string UsageText();

}  // namespace host
