#include "host/app/Options.h"

#include <QString>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>

#include "X7SDK.h"
#include "host/feeds/DemoFeed.h"
#include "host/feeds/FeedSpec.h"
#include "host/services/Translator.h"

namespace host {

namespace {

using Setter = std::function<bool(Options&, const std::string& value, std::string& error)>;

// Both limits are inclusive, and out is written only on success. The option name is passed in just
// for the error text.
bool Integer(const std::string& option, const std::string& value, int64_t lo, int64_t hi, int64_t& out,
             std::string& error) {
    const auto n = ParseInteger(value);
    if (!n || *n < lo || *n > hi) {
        error = option + ": \"" + value + "\" is no whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi);
        return false;
    }
    out = *n;
    return true;
}

bool Unsigned(const std::string& option, const std::string& value, uint64_t& out, std::string& error) {
    // Only digits may pass, since toULongLong by itself would also take a plus sign or surrounding
    // spaces. Twenty digits are enough for the largest 64-bit value, 18446744073709551615.
    if (value.empty() || value.size() > 20 || value.find_first_not_of("0123456789") != std::string::npos) {
        error = option + ": \"" + value + "\" is no whole number from 0";
        return false;
    }
    bool ok = false;
    // A twenty-digit value can still be too large, such as 99999999999999999999. out then becomes
    // 0, but the false result makes ParseOptions drop the whole Options.
    out = QString::fromStdString(value).toULongLong(&ok);
    if (!ok) error = option + ": \"" + value + "\" is too large";
    return ok;
}

// A count from 1 to what size_t holds, times unit (1 or a MiB).
bool Size(const std::string& option, const std::string& value, size_t unit, size_t& out, std::string& error) {
    // Dividing first keeps the multiplication below from overflowing. With a 64-bit size_t and a
    // unit of one MiB the limit is 17592186044415; with a unit of 1 the int64_t maximum is the
    // smaller bound, which Integer needs because it works in int64_t.
    const int64_t most = static_cast<int64_t>(
        std::min<uint64_t>(std::numeric_limits<int64_t>::max(), std::numeric_limits<size_t>::max() / unit));
    int64_t n = 0;
    if (!Integer(option, value, 1, most, n, error)) return false;
    out = static_cast<size_t>(n) * unit;
    return true;
}

constexpr size_t kMiB = size_t{1} << 20;

// Catches an empty value, as from --config= or a quoted empty argument, which ParseOptions lets
// through because a value was formally given.
bool NotEmpty(const std::string& option, const std::string& value, std::string& error) {
    if (!value.empty()) return true;
    error = option + " needs a value";
    return false;
}

// Options that take a value.
const std::map<std::string, Setter>& ValueOptions() {
    static const std::map<std::string, Setter> options{
        {"--config",
         [](Options& o, const std::string& v, std::string& e) {
             o.configPath = v;
             return NotEmpty("--config", v, e);
         }},
        {"--module",
         [](Options& o, const std::string& v, std::string& e) {
             o.modulePath = v;
             return NotEmpty("--module", v, e);
         }},
        {"--feed",
         [](Options& o, const std::string& v, std::string& e) {
             o.feed.spec = v;
             return ParseFeedSpec(v, e).has_value();
         }},
        {"--rate",
         [](Options& o, const std::string& v, std::string& e) {
             int64_t n = 0;
             if (!Integer("--rate", v, 1, DemoFeed::kMaxRate, n, e)) return false;
             o.feed.rate = static_cast<int>(n);
             return true;
         }},
        {"--count",
         [](Options& o, const std::string& v, std::string& e) {
             uint64_t n = 0;
             if (!Unsigned("--count", v, n, e)) return false;
             o.feed.count = n;
             return true;
         }},
        {"--seed", [](Options& o, const std::string& v,
                      std::string& e) { return Unsigned("--seed", v, o.feed.seed, e); }},
        {"--queue-packets", [](Options& o, const std::string& v,
                               std::string& e) { return Size("--queue-packets", v, 1, o.queue.packets, e); }},
        {"--queue-mib", [](Options& o, const std::string& v,
                           std::string& e) { return Size("--queue-mib", v, kMiB, o.queue.bytes, e); }},
        {"--max-connections",
         [](Options& o, const std::string& v, std::string& e) {
             return Size("--max-connections", v, 1, o.feed.listen.connections, e);
         }},
        {"--max-pending",
         [](Options& o, const std::string& v, std::string& e) {
             return Size("--max-pending", v, kMiB, o.feed.listen.pendingBytes, e);
         }},
        {"--capacity",
         [](Options& o, const std::string& v, std::string& e) {
             int64_t n = 0;
             if (!Integer("--capacity", v, 1, std::numeric_limits<int32_t>::max(), n, e)) return false;
             o.capacity = static_cast<int32_t>(n);
             return true;
         }},
        {"--capture",
         [](Options& o, const std::string& v, std::string& e) {
             if (v != "on" && v != "off") {
                 e = "--capture: expected on or off, not \"" + v + "\"";
                 return false;
             }
             o.capture = v == "on";
             return true;
         }},
        {"--lang",
         [](Options& o, const std::string& v, std::string& e) {
             if (!Translator::IsValidCode(v)) {
                 e = "--lang: \"" + v + "\" is no language code such as zh or en";
                 return false;
             }
             o.language = v;
             return true;
         }},
        {"--do",
         [](Options& o, const std::string& v, std::string& e) {
             auto action = ParseAction(v, e);
             if (!action) {
                 e = "--do: " + e;
                 return false;
             }
             o.actions.push_back(std::move(*action));
             return true;
         }},
        {"--state",
         [](Options& o, const std::string& v, std::string& e) {
             o.statePath = v;
             return NotEmpty("--state", v, e);
         }},
        {"--screenshot",
         [](Options& o, const std::string& v, std::string& e) {
             o.screenshotPath = v;
             return NotEmpty("--screenshot", v, e);
         }},
        {"--screenshot-list",
         [](Options& o, const std::string& v, std::string& e) {
             o.listScreenshotPath = v;
             return NotEmpty("--screenshot-list", v, e);
         }},
    };
    return options;
}

// Only the bare switch matches, in any case: -nettap does, -NetTap=1 does not.
bool IsNetTap(const std::string& arg) {
    // The module compares the switch without regard to case; so do we.
    return QString::fromStdString(arg).compare(QLatin1String("-NetTap"), Qt::CaseInsensitive) == 0;
}

bool HasFeedAction(const Options& o) {
    for (const Action& a : o.actions)
        if (a.kind == Action::Kind::Feed) return true;
    return false;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (IsNetTap(arg)) continue;  // the module reads it from the process command line
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }
        if (arg == "--show" || arg == "--exit") {
            (arg == "--show" ? o.show : o.exit) = true;
            continue;
        }
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const auto it = ValueOptions().find(name);
        if (it == ValueOptions().end()) {
            error = (arg.rfind('-', 0) == 0 ? "unknown option \"" : "unexpected argument \"") + arg + "\"";
            return std::nullopt;
        }
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = name + " needs a value";
            return std::nullopt;
        }
        if (!it->second(o, value, error)) return std::nullopt;
    }
    if (!o.help && !o.version && HasFeedAction(o) && o.feed.spec == "demo" && !o.feed.count) {
        error = "--do feed waits for the feed to end, and the demo feed runs on without --count N";
        return std::nullopt;
    }
    return o;
}

std::string DefaultModuleName() { return "libcominfo.so." + std::to_string(COMMLOG_CONTRACT_VERSION); }

std::string UsageText() {
    return R"(Usage: commlog-host [-NetTap] [OPTION]...
The reference host of the communication-log plug-in libcominfo.so.

  -NetTap              unlocks the log window (read by the plug-in itself)
  --config FILE        the host INI file ([Config] values, [SysIniConfig]
                       banner texts); default commlog-host.ini beside the
                       program, when there, which an install links to
                       /etc/commlog/commlog-host.ini. FILE replaces that
                       file entirely: none of its settings are read
  --module PATH        the plug-in; default )" +
           DefaultModuleName() + R"( beside the program
  --feed SPEC          where packets come from:
                         demo               seeded desk traffic (default)
                         replay:FILE        the packets of a dump file
                         listen:HOST:PORT   dump entries over TCP; HOST must be
                                            loopback (127.0.0.0/8, ::1, localhost);
                                            port 0 picks one and prints it
  --max-connections N  listen: connections open at once (default 256); one
                       more is closed with a message
  --max-pending MIB    listen: MiB read and not yet handed over, summed over
                       the connections (default 320); the connection that
                       would pass it is closed with a message
  --queue-packets N    packets the channel queues before the feed waits
                       (default 10000)
  --queue-mib MIB      MiB the channel queues before the feed waits
                       (default 32)
  --rate N             demo packets per second (1-100000; default 20)
  --count N            stop the demo after N packets (default: runs on)
  --seed N             seed of the demo traffic (default 20240611)
  --capacity N         records the log keeps (SetLogNum; default 1000)
  --capture on|off     capture switch (SetLogNum; default on)
  --lang zh|en         user-interface language (default zh)
  --show               show the log window at start (ShowCommForm)
  --do ACTION          run an action after start-up; repeat for more, run in
                       order:
                         feed               wait until the feed has delivered
                                            everything
                         show               ShowCommForm
                         click:NAME         click the log window's control NAME
                         text:NAME=VALUE    set the text of an edit box
                         select:TOP-BOTTOM  select grid rows TOP to BOTTOM
                         copy               Ctrl+C in StringGrid1
                         key:NAME=COMBO     a key press such as Ctrl+Shift+C
                         lang:CODE          switch the language
                         capture:on|off     SetLogNum with the capture switch
                         capacity:N         SetLogNum with the capacity
                         answer:PATH        the next save dialog chooses PATH
                         answer:cancel      the next save dialog is cancelled
                         message            message 0x0412 to the log window
                         list               Ctrl+L in the log window: opens the
                                            record list
                         filter:EXPR        types EXPR into the list's filter
                                            line and presses Enter; waits for
                                            the filter to finish (filter:
                                            shows every record)
                         mark               Ctrl+M in the list: marks or
                                            unmarks its selected rows
                       click, text and key reach the record list's controls
                       too (recordFilter, recordList)
                       message boxes shown meanwhile are recorded and closed
  --state FILE.json    after the actions, write the log window's state and
                       the record list's (its list object)
  --screenshot FILE.png
                       after the actions, write a picture of the log window
  --screenshot-list FILE.png
                       after the actions, write a picture of the record list
  --exit               quit after the actions and outputs
  -h, --help           this text
  --version            the version, then exit

Exit status: 0 when everything ran, 2 for a bad option, a missing plug-in or
export, a feed that cannot start, an action that failed or an output file that
could not be written whole.
)";
}

}  // namespace host
