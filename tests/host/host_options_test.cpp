// commlog-host's command line and its --do actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/Options.h"

namespace {

using host::Action;
using host::ParseOptions;

// ParseOptions returns an empty result on failure and puts the reason in error, so each result is
// asserted with that text before it is dereferenced.
TEST(HostOptions, DefaultsAndEveryOption) {
    std::string error;
    const auto defaults = ParseOptions({}, error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->feed.spec, "demo");
    EXPECT_TRUE(defaults->capture);
    EXPECT_EQ(defaults->language, "zh");
    EXPECT_FALSE(defaults->show || defaults->exit || defaults->help);
    EXPECT_EQ(defaults->queue.packets, 10000u);
    // 32u << 20 is 33554432: the field counts bytes, although --queue-mib takes its number in MiB.
    EXPECT_EQ(defaults->queue.bytes, 32u << 20);
    EXPECT_EQ(defaults->feed.listen.connections, 256u);
    // 320u << 20 is 335544320 bytes, which still fits a 32-bit unsigned value.
    EXPECT_EQ(defaults->feed.listen.pendingBytes, 320u << 20);

    // The list mixes "--name value" with "--name=value", since both spellings must reach the same
    // field. The -nettap switch takes no value, and it appears twice in different case to show
    // that neither the case nor the repetition is an error.
    const auto o = ParseOptions({"-nettap",
                                 "--config",
                                 "a.ini",
                                 "--module=/m/libcominfo.so",
                                 "--feed",
                                 "replay:x.dat",
                                 "--rate",
                                 "500",
                                 "--count=0",
                                 "--seed",
                                 "18446744073709551615",
                                 "--capacity",
                                 "2147483647",
                                 "--capture",
                                 "off",
                                 "--lang",
                                 "en",
                                 "--show",
                                 "--do",
                                 "feed",
                                 "--do=click:headbtn",
                                 "--state",
                                 "s.json",
                                 "--screenshot",
                                 "p.png",
                                 "--screenshot-list",
                                 "l.png",
                                 "--exit",
                                 "-NetTap",
                                 "--queue-packets",
                                 "7",
                                 "--queue-mib=3",
                                 "--max-connections",
                                 "2",
                                 "--max-pending",
                                 "5"},
                                error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->configPath, "a.ini");
    EXPECT_EQ(o->modulePath, "/m/libcominfo.so");
    EXPECT_EQ(o->feed.spec, "replay:x.dat");
    EXPECT_EQ(o->feed.rate, 500);
    // A count of 0 is accepted, unlike a rate of 0, which the table of bad values below expects to
    // be refused.
    EXPECT_EQ(o->feed.count, 0u);
    // This is 2^64 - 1, the largest unsigned 64-bit value, so parsing through a signed type would
    // lose it.
    EXPECT_EQ(o->feed.seed, 18446744073709551615u);
    // This is 2^31 - 1, the top of the accepted range; the next number up, 2147483648, is among
    // the refused values below.
    EXPECT_EQ(o->capacity, 2147483647);
    EXPECT_FALSE(o->capture);
    EXPECT_EQ(o->language, "en");
    EXPECT_TRUE(o->show && o->exit);
    // Each --do appends to one list, whichever way it is spelled, in command-line order. The size
    // is asserted first because index 1 is read next.
    ASSERT_EQ(o->actions.size(), 2u);
    EXPECT_EQ(o->actions[1].kind, Action::Kind::Click);
    EXPECT_EQ(o->actions[1].control, "headbtn");
    EXPECT_EQ(o->statePath, "s.json");
    EXPECT_EQ(o->screenshotPath, "p.png");
    EXPECT_EQ(o->listScreenshotPath, "l.png");
    EXPECT_EQ(o->queue.packets, 7u);
    EXPECT_EQ(o->queue.bytes, 3u << 20);
    EXPECT_EQ(o->feed.listen.connections, 2u);
    // --max-pending is in MiB like --queue-mib, so 5 becomes 5242880 bytes.
    EXPECT_EQ(o->feed.listen.pendingBytes, 5u << 20);
}

TEST(HostOptions, BadOptionsAndValuesAreNamed) {
    const struct {
        std::vector<std::string> args;
        // Only a part of the message, so a case may pin the option's name and the bad value
        // without fixing the rest of the wording.
        const char* error;
    } cases[] = {
        {{"--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"-NetTapX"}, "unknown option \"-NetTapX\""},
        {{"stray"}, "unexpected argument \"stray\""},
        {{"--config"}, "--config needs a value"},
        {{"--config="}, "--config needs a value"},
        {{"--rate", "0"}, "--rate: \"0\" is no whole number from 1 to 100000"},
        {{"--rate", "12x"}, "--rate: \"12x\""},
        {{"--count", "-1"}, "--count: \"-1\" is no whole number from 0"},
        {{"--seed", "99999999999999999999"}, "--seed: \"99999999999999999999\" is too large"},
        {{"--capacity", "0"}, "--capacity: \"0\" is no whole number from 1 to 2147483647"},
        {{"--capacity", "2147483648"}, "--capacity: \"2147483648\""},
        {{"--capture", "yes"}, "--capture: expected on or off"},
        {{"--lang", "../etc"}, "--lang: \"../etc\" is no language code"},
        {{"--feed", "listen:0.0.0.0:9"}, "loopback"},
        {{"--feed", "tcp:1"}, "unknown feed \"tcp:1\""},
        {{"--do", "frob"}, "--do: unknown action \"frob\""},
        {{"--queue-packets", "0"}, "--queue-packets: \"0\" is no whole number from 1"},
        {{"--queue-mib", "1.5"}, "--queue-mib: \"1.5\" is no whole number from 1"},
        {{"--max-connections", "-3"}, "--max-connections: \"-3\""},
        {{"--max-pending", "99999999999999999"}, "--max-pending: \"99999999999999999\""},
        {{"--do", "feed"}, "--do feed waits for the feed to end"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so a message left by one case cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.error), std::string::npos) << c.args[0] << ": " << error;
    }
    std::string error;
    // "--do feed" was refused above without a count, because the default demo feed then has no end
    // to wait for. With a count of 5 it ends, and a listen feed is accepted without a count.
    EXPECT_TRUE(ParseOptions({"--count", "5", "--do", "feed"}, error)) << error;
    EXPECT_TRUE(ParseOptions({"--feed", "listen:127.0.0.1:0", "--do", "feed"}, error)) << error;
}

TEST(HostActions, ParsesEveryAction) {
    std::string error;
    // EXPECT_TRUE does not stop the test, so a failed parse yields a default Action instead of
    // dereferencing an empty result.
    auto parse = [&](const char* text) {
        auto a = host::ParseAction(text, error);
        EXPECT_TRUE(a) << text << ": " << error;
        return a ? *a : Action();
    };
    EXPECT_EQ(parse("show").kind, Action::Kind::Show);
    EXPECT_EQ(parse("copy").kind, Action::Kind::Copy);
    EXPECT_EQ(parse("message").kind, Action::Kind::Message);
    EXPECT_EQ(parse("list").kind, Action::Kind::List);
    EXPECT_EQ(parse("mark").kind, Action::Kind::Mark);
    // Only the first colon separates the action's name from its value, so the colon inside "a:b"
    // stays in the expression.
    const Action filter = parse("filter:fn == 200 and note == \"a:b\"");
    EXPECT_EQ(filter.kind, Action::Kind::Filter);
    EXPECT_EQ(filter.value, "fn == 200 and note == \"a:b\"");
    // An empty expression after the colon is valid, while "filter" with no colon at all is refused
    // in the next test.
    EXPECT_EQ(parse("filter:").value, "");
    // The control's name ends at the first equals sign: "moveto=a=b" gives the control "moveto"
    // and the value "a=b".
    const Action text = parse("text:moveto=a=b");
    EXPECT_EQ(text.control, "moveto");
    EXPECT_EQ(text.value, "a=b");
    const Action select = parse("select:1-12");
    EXPECT_EQ(select.top, 1);
    EXPECT_EQ(select.bottom, 12);
    // The part before the equals sign names the control and the rest must be a complete key
    // combination; an unknown key name or an empty combination is an error.
    const Action key = parse("key:StringGrid1=Ctrl+Shift+C");
    EXPECT_EQ(key.control, "StringGrid1");
    EXPECT_EQ(key.key.key(), Qt::Key_C);
    EXPECT_EQ(key.key.keyboardModifiers(), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(parse("lang:en").value, "en");
    EXPECT_TRUE(parse("capture:on").on);
    EXPECT_FALSE(parse("capture:off").on);
    EXPECT_EQ(parse("capacity:25").number, 25);
    EXPECT_TRUE(parse("answer:cancel").cancel);
    // Text other than the word "cancel" is taken as the answer itself, and a colon within the path
    // is kept.
    const Action answer = parse("answer:/tmp/out:1.dat");
    EXPECT_FALSE(answer.cancel);
    EXPECT_EQ(answer.value, "/tmp/out:1.dat");
}

TEST(HostActions, BadActionsAreNamed) {
    // The list covers arguments given to actions that take none (feed, list, mark), missing or
    // empty arguments, malformed ranges and numbers, and "Show", which fails because action names
    // are case-sensitive.
    for (const char* bad :
         {"feed:now", "click", "click:", "text:moveto", "text:=x", "select:3", "select:a-b", "select:-1-2",
          "key:StringGrid1=Ctrl+Nope", "key:StringGrid1=", "capture:maybe", "capacity:0", "capacity:x",
          "answer:", "lang", "Show", "list:now", "mark:1", "filter"}) {
        std::string error;
        EXPECT_FALSE(host::ParseAction(bad, error)) << bad;
        // The wording is left open here; a refusal only has to give some reason.
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
