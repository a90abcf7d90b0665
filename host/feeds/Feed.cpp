/*
 * Counts each packet before passing it to the sink, and sends messages to the reporter or, without
 * one, to stderr; a failure is recorded as well as reported.
 */
#include "host/feeds/Feed.h"

#include <cstdio>

namespace host {

Feed::Feed(Sink sink, QObject* parent) : QObject(parent), sink_(std::move(sink)) {}

void Feed::Deliver(Bytes packet) {
    ++sent_;
    if (sink_) sink_(std::move(packet));
}

void Feed::Report(const std::string& message) const {
    if (report_) {
        report_(message);
        return;
    }
    std::fprintf(stderr, "commlog-host: %s\n", message.c_str());
}

void Feed::Fail(const std::string& error) {
    error_ = error;
    Report(error);
}

void Feed::Finish() { emit finished(); }

}  // namespace host
