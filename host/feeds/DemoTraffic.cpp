/*
 * Produces an endless stream of encoded packets for made-up trading accounts, repeatable from a
 * seed. Next takes packets from a queue and has Generate refill it when empty; Generate picks an
 * account and a kind of business, whose method builds the tables and queues the encoded packets, a
 * request ahead of its answer. The random engine, the counters and the simulated clock are shared
 * by these methods. Adding, dropping or reordering a single draw therefore changes the rest of the
 * sequence for a given seed.
 */
#include "host/feeds/DemoTraffic.h"

#include <array>

namespace host {

namespace {

using codec::BizTable;
using codec::BodyFormat;
using codec::FieldType;

// Prices are held in whole cents and become text only in Price, so 1862 is sent as "18.62".
struct Stock {
    const char* code;
    const char* name;
    int32_t cents;  // reference price
};

// Made-up securities.
constexpr std::array<Stock, 12> kStocks{{
    {"600105", "华兴科技", 1862},
    {"600231", "东岳能源", 943},
    {"601188", "南湖银行", 612},
    {"000517", "北辰医药", 2795},
    {"000862", "中川电气", 1530},
    {"002314", "西岭食品", 3318},
    {"300275", "天衡软件", 4526},
    {"600877", "海澜航运", 771},
    {"601520", "青峰建材", 1104},
    {"000398", "云岭矿业", 2211},
    {"002681", "金沙物流", 1489},
    {"300512", "星河传媒", 955},
}};

constexpr std::array<const char*, 4> kNames{{"张伟", "王芳", "李娜", "刘洋"}};

// Function numbers. An answer repeats the number of its request, except for the heartbeat, whose
// answer has its own.
constexpr int32_t kLogin = 200;
constexpr int32_t kPasswordChange = 210;
constexpr int32_t kOrder = 302;
constexpr int32_t kCancel = 304;
constexpr int32_t kQuote = 400;
constexpr int32_t kHoldings = 403;
constexpr int32_t kFund = 405;
constexpr int32_t kTodayOrders = 411;
constexpr int32_t kDealPush = 620;

// System numbers for the header; Request also chooses the group name in arInfo by them.
constexpr int32_t kTradeSystem = 1;
constexpr int32_t kQuoteSystem = 2;

// Makes a table with fields but no rows. Rows are pushed afterwards and must hold one value per
// field, in field order.
BizTable Table(std::vector<codec::FieldDef> fields) {
    BizTable t;
    t.fields = std::move(fields);
    return t;
}

}  // namespace

DemoTraffic::DemoTraffic(uint64_t seed) : rng_(seed) {
    for (size_t i = 0; i < 3; ++i) {
        Account a;
        a.id = "1008" + Digits(6);
        // Names are drawn with replacement, so two accounts may share one; the terminals 3101 to
        // 3103 are distinct.
        a.name = kNames[Below(kNames.size())];
        a.password = Digits(6);
        a.fundPassword = Digits(6);
        a.terminal = 3100 + static_cast<int32_t>(i) + 1;
        accounts_.push_back(a);
    }
}

// Each Generate call queues at least one packet, so the loop ends. Where it queues a pair, the
// answer waits for the following call of Next.
codec::Bytes DemoTraffic::Next() {
    while (pending_.empty()) Generate();
    codec::Bytes packet = std::move(pending_.front());
    pending_.pop_front();
    return packet;
}

void DemoTraffic::Generate() {
    // The reference stays valid because accounts_ grows only in the constructor.
    const Account& a = accounts_[Below(static_cast<uint32_t>(accounts_.size()))];
    // The desk day starts with a login, as a client's would.
    if (!loggedIn_) {
        loggedIn_ = true;
        Login(a);
        return;
    }
    // The limits are cumulative percentages of Generate calls, so their order matters: a roll of
    // 50 fails the test for 45, passes the one for 56 and gives a deal push, an 11 percent share.
    // The last four values fall through to a heartbeat, which brings its share to 20 percent.
    const uint32_t roll = Below(100);
    if (roll < 16) return Heartbeat(a);
    if (roll < 32) return Order(a);
    if (roll < 45) return Quote(a);
    if (roll < 56) return DealPush(a);
    if (roll < 64) return Holdings(a);
    if (roll < 71) return FundQuery(a);
    if (roll < 77) return TodayOrders(a);
    if (roll < 84) return Login(a);
    if (roll < 89) return Cancel(a);
    if (roll < 94) return FileTransfer(a);
    if (roll < 96) return PasswordChange(a);
    return Heartbeat(a);
}

void DemoTraffic::Login(const Account& a) {
    const codec::PacketHeader request = Request(a, kLogin, kTradeSystem);
    BizTable in = Table({{"account", FieldType::Text},
                         {"password", FieldType::Text},
                         {"fund_password", FieldType::Text},
                         {"op_station", FieldType::Text},
                         {"client_version", FieldType::Text},
                         {"cert", FieldType::Raw}});
    std::string cert;
    // The bytes span 0 to 255, so the value may contain zeros; it has to be handled by its length,
    // not as a C string. The length is drawn once, when the loop starts.
    for (int i = Between(48, 160); i > 0; --i) cert.push_back(static_cast<char>(Below(256)));
    const std::string station = "MAC:00-1B-" + Digits(4);
    in.rows.push_back({a.id, a.password, a.fundPassword, station, "6.3.2", cert});
    Emit(request, in, BodyFormat::Biz1);

    codec::PacketHeader answer = Answer(request);
    BizTable out = Table({{"error_info", FieldType::Text},
                          {"client_name", FieldType::Text},
                          {"branch_no", FieldType::Integer},
                          {"risk_level", FieldType::Char},
                          {"last_login", FieldType::Integer}});
    // A refusal is reported twice, in the header and in error_info, and the other columns are sent
    // empty so that the row still matches its fields.
    if (Chance(12)) {
        Reject(answer, 1012, "客户密码错误");
        out.rows.push_back({"客户密码错误", "", "", "", ""});
    } else {
        out.rows.push_back(
            {"", a.name, std::to_string(Between(1, 40)), std::string(1, "ABC"[Below(3)]), "20240610"});
    }
    Emit(answer, out, BodyFormat::Biz1);
}

void DemoTraffic::PasswordChange(const Account& a) {
    const codec::PacketHeader request = Request(a, kPasswordChange, kTradeSystem);
    BizTable in = Table({{"account", FieldType::Text},
                         {"old_password", FieldType::Text},
                         {"new_password", FieldType::Text},
                         {"password_type", FieldType::Char}});
    // The new password is only sent. The account is const here and keeps its old one, which later
    // logins go on using.
    in.rows.push_back({a.id, a.password, Digits(6), "2"});
    Emit(request, in, BodyFormat::Biz1);

    BizTable out = Table({{"error_info", FieldType::Text}});
    out.rows.push_back({""});
    Emit(Answer(request), out, BodyFormat::Biz1);
}

void DemoTraffic::Heartbeat(const Account& a) {
    const codec::PacketHeader request = Request(a, kHeartbeatRequest, kTradeSystem);
    BizTable in = Table({{"client_time", FieldType::Integer}});
    in.rows.push_back({std::to_string(Clock())});
    Emit(request, in, BodyFormat::Biz1);

    codec::PacketHeader answer = Answer(request);
    // Answer copies the request's function number, so the heartbeat's own answer number has to be
    // set afterwards.
    answer.functionNo = kHeartbeatAnswer;
    BizTable out = Table({{"server_time", FieldType::Integer}});
    // This second Clock call moves the simulated time on, so the server's time is drawn after the
    // client's.
    out.rows.push_back({std::to_string(Clock())});
    Emit(answer, out, BodyFormat::Biz1);
}

void DemoTraffic::Quote(const Account& a) {
    const Stock& s = kStocks[Below(kStocks.size())];
    const codec::PacketHeader request = Request(a, kQuote, kQuoteSystem);
    BizTable in = Table({{"stock_code", FieldType::Text}});
    in.rows.push_back({s.code});
    Emit(request, in, BodyFormat::Biz1);

    // The last price stays within 5 percent of the reference, in whole cents: for 1862 the
    // division gives 93, so the range is 1769 to 1955.
    const int32_t last = s.cents + Between(-s.cents / 20, s.cents / 20);
    BizTable out = Table({{"stock_code", FieldType::Text},
                          {"stock_name", FieldType::Text},
                          {"last_price", FieldType::Float},
                          {"open_price", FieldType::Float},
                          {"high_price", FieldType::Float},
                          {"low_price", FieldType::Float},
                          {"business_amount", FieldType::Integer},
                          {"error_info", FieldType::Text}});
    // Values in a braced list are evaluated left to right, which keeps the order of the draws
    // fixed; as plain function arguments they would have no guaranteed order. The high is drawn
    // upward and the low downward from the last price, so low <= last <= high.
    out.rows.push_back({s.code, s.name, Price(last), Price(s.cents), Price(last + Between(0, 30)),
                        Price(last - Between(0, 30)), std::to_string(Between(10000, 9000000)), ""});
    // The order book travels as the other body, in the second format.
    BizTable book = Table({{"level", FieldType::Integer},
                           {"bid_price", FieldType::Float},
                           {"bid_amount", FieldType::Integer},
                           {"ask_price", FieldType::Float},
                           {"ask_amount", FieldType::Integer}});
    // Each level lies one cent further out on both sides: around 1862, level 1 bids 18.61 and asks
    // 18.63, level 5 bids 18.57 and asks 18.67.
    for (int level = 1; level <= 5; ++level)
        book.rows.push_back({std::to_string(level), Price(last - level),
                             std::to_string(Between(1, 900) * 100), Price(last + level),
                             std::to_string(Between(1, 900) * 100)});
    Emit(Answer(request), out, BodyFormat::Biz1, codec::EncodeBody(book, BodyFormat::Biz2));
}

void DemoTraffic::Holdings(const Account& a) {
    const codec::PacketHeader request = Request(a, kHoldings, kTradeSystem);
    BizTable in = Table({{"account", FieldType::Text},
                         {"query_password", FieldType::Text},
                         {"request_num", FieldType::Integer}});
    in.rows.push_back({a.id, a.password, "500"});
    Emit(request, in, BodyFormat::Biz1);

    BizTable out = Table({{"stock_code", FieldType::Text},
                          {"stock_name", FieldType::Text},
                          {"exchange_type", FieldType::Char},
                          {"current_amount", FieldType::Integer},
                          {"enable_amount", FieldType::Integer},
                          {"cost_price", FieldType::Float},
                          {"last_price", FieldType::Float},
                          {"market_value", FieldType::Float},
                          {"error_info", FieldType::Text}});
    int64_t total = 0;
    for (int rows = Between(24, 80); rows > 0; --rows) {
        const Stock& s = kStocks[Below(kStocks.size())];
        const int32_t amount = Between(1, 200) * 100;
        const int32_t last = s.cents + Between(-s.cents / 10, s.cents / 10);
        // The sum needs 64 bits: one row can reach 20000 * 4978 = 99,560,000 cents, and with up to
        // 80 such rows the total can pass the 32-bit limit.
        total += int64_t{amount} * last;
        // The exchange type follows from the code's first digit. The enabled amount gives up whole
        // lots of 100, from none to all, so it stays between 0 and the amount held: for 500,
        // between 0 and 5 lots are taken off.
        out.rows.push_back({s.code, s.name, s.code[0] == '6' ? "1" : "2", std::to_string(amount),
                            std::to_string(amount - Between(0, amount / 100) * 100),
                            Price(s.cents + Between(-200, 200)), Price(last), Price(int64_t{amount} * last),
                            ""});
    }
    codec::Bytes summary;
    // About half of the answers carry a summary as their other body; in the rest summary stays
    // empty, which means no second body. The count is of rows, and one security may fill several.
    if (Chance(50)) {
        BizTable sum = Table({{"position_count", FieldType::Integer}, {"market_value", FieldType::Float}});
        sum.rows.push_back({std::to_string(out.rows.size()), Price(total)});
        summary = codec::EncodeBody(sum, BodyFormat::Biz1);
    }
    Emit(Answer(request), out, BodyFormat::Biz1, summary);
}

void DemoTraffic::FundQuery(const Account& a) {
    const codec::PacketHeader request = Request(a, kFund, kTradeSystem);
    BizTable in = Table({{"account", FieldType::Text}, {"money_type", FieldType::Char}});
    in.rows.push_back({a.id, "0"});
    Emit(request, in, BodyFormat::Biz2);

    BizTable out = Table({{"money_type", FieldType::Char},
                          {"current_balance", FieldType::Float},
                          {"enable_balance", FieldType::Float},
                          {"frozen_balance", FieldType::Float},
                          {"asset_balance", FieldType::Float},
                          {"error_info", FieldType::Text}});
    // Amounts are in cents, and frozen is at most a tenth of the balance, so enabled plus frozen
    // gives the current balance. A balance of 12345678 with 1000000 frozen is sent as 123456.78,
    // 113456.78 and 10000.00.
    const int32_t balance = Between(5000000, 90000000);
    const int32_t frozen = Between(0, balance / 10);
    out.rows.push_back({"0", Price(balance), Price(balance - frozen), Price(frozen),
                        Price(balance + Between(0, 50000000)), ""});
    Emit(Answer(request), out, BodyFormat::Biz2);
}

void DemoTraffic::TodayOrders(const Account& a) {
    const codec::PacketHeader request = Request(a, kTodayOrders, kTradeSystem);
    BizTable in = Table({{"account", FieldType::Text}, {"query_direction", FieldType::Char}});
    in.rows.push_back({a.id, "1"});
    Emit(request, in, BodyFormat::Biz1);

    BizTable out = Table({{"entrust_no", FieldType::Integer},
                          {"stock_code", FieldType::Text},
                          {"stock_name", FieldType::Text},
                          {"entrust_bs", FieldType::Char},
                          {"entrust_price", FieldType::Float},
                          {"entrust_amount", FieldType::Integer},
                          {"business_amount", FieldType::Integer},
                          {"entrust_status", FieldType::Char},
                          {"entrust_time", FieldType::Integer}});
    for (int rows = Between(12, 40); rows > 0; --rows) {
        const Stock& s = kStocks[Below(kStocks.size())];
        const int32_t amount = Between(1, 50) * 100;
        // Order numbers are drawn from the 5000 before the next one, not from a record of orders
        // sent, so they may repeat within the list. The filled amount is either the whole order or
        // zero.
        out.rows.push_back({std::to_string(nextEntrust_ - Between(1, 5000)), s.code, s.name,
                            Chance(50) ? "1" : "2", Price(s.cents + Between(-50, 50)), std::to_string(amount),
                            std::to_string(Chance(60) ? amount : 0), std::string(1, "2678"[Below(4)]),
                            std::to_string(Clock())});
    }
    Emit(Answer(request), out, BodyFormat::Biz1);
}

void DemoTraffic::Order(const Account& a) {
    const Stock& s = kStocks[Below(kStocks.size())];
    const codec::PacketHeader request = Request(a, kOrder, kTradeSystem);
    BizTable in = Table({{"account", FieldType::Text},
                         {"entrust_password", FieldType::Text},
                         {"stock_code", FieldType::Text},
                         {"entrust_bs", FieldType::Char},
                         {"entrust_price", FieldType::Float},
                         {"entrust_amount", FieldType::Integer}});
    in.rows.push_back({a.id, a.password, s.code, Chance(55) ? "1" : "2", Price(s.cents + Between(-40, 40)),
                       std::to_string(Between(1, 100) * 100)});
    Emit(request, in, BodyFormat::Biz1);

    codec::PacketHeader answer = Answer(request);
    BizTable out = Table({{"entrust_no", FieldType::Integer}, {"error_info", FieldType::Text}});
    // One roll decides between three outcomes: 0 to 9 is refused for lack of funds, 10 to 15 for
    // the price, and the other 84 percent are accepted.
    const uint32_t fate = Below(100);
    if (fate < 10) {
        Reject(answer, 1071, "可用资金不足");
        out.rows.push_back({"", "可用资金不足"});
    } else if (fate < 16) {
        Reject(answer, 1103, "委托价格超出涨跌停限制");
        out.rows.push_back({"", "委托价格超出涨跌停限制"});
    } else {
        // Only an accepted order uses up a number. The other methods count back from nextEntrust_
        // without changing it.
        out.rows.push_back({std::to_string(nextEntrust_++), ""});
    }
    Emit(answer, out, BodyFormat::Biz1);
}

void DemoTraffic::Cancel(const Account& a) {
    const codec::PacketHeader request = Request(a, kCancel, kTradeSystem);
    // Picks one of the 20 numbers before the next one. Nothing ties it to this account or to an
    // order still open, and the answer returns the same number whether or not the cancel is
    // refused.
    const int32_t entrust = nextEntrust_ - Between(1, 20);
    BizTable in = Table({{"account", FieldType::Text},
                         {"entrust_password", FieldType::Text},
                         {"entrust_no", FieldType::Integer}});
    in.rows.push_back({a.id, a.password, std::to_string(entrust)});
    Emit(request, in, BodyFormat::Biz1);

    codec::PacketHeader answer = Answer(request);
    BizTable out = Table({{"entrust_no", FieldType::Integer}, {"error_info", FieldType::Text}});
    if (Chance(30)) {
        Reject(answer, 1155, "委托已成交,不能撤单");
        out.rows.push_back({std::to_string(entrust), "委托已成交,不能撤单"});
    } else {
        out.rows.push_back({std::to_string(entrust), ""});
    }
    Emit(answer, out, BodyFormat::Biz1);
}

void DemoTraffic::DealPush(const Account& a) {
    // A push has no request packet. It borrows Request's header for the account, system and a
    // fresh packetMark, then is marked as a response, so its mark matches no request in the
    // stream.
    codec::PacketHeader push = Request(a, kDealPush, kTradeSystem);
    push.response = true;
    push.priority = 8;
    push.livingTime = 0;
    BizTable deals = Table({{"entrust_no", FieldType::Integer},
                            {"stock_code", FieldType::Text},
                            {"stock_name", FieldType::Text},
                            {"business_price", FieldType::Float},
                            {"business_amount", FieldType::Integer},
                            {"business_time", FieldType::Integer}});
    for (int rows = Between(1, 3); rows > 0; --rows) {
        const Stock& s = kStocks[Below(kStocks.size())];
        deals.rows.push_back({std::to_string(nextEntrust_ - Between(1, 30)), s.code, s.name,
                              Price(s.cents + Between(-20, 20)), std::to_string(Between(1, 30) * 100),
                              std::to_string(Clock())});
    }
    codec::Bytes detail;
    // The fees are an optional other body in Biz1, although the deals themselves use Biz2; each
    // body is encoded on its own.
    if (Chance(40)) {
        BizTable fees = Table({{"fare", FieldType::Float}, {"stamp_tax", FieldType::Float}});
        fees.rows.push_back({Price(Between(500, 3000)), Price(Between(0, 2000))});
        detail = codec::EncodeBody(fees, BodyFormat::Biz1);
    }
    Emit(push, deals, BodyFormat::Biz2, detail);
}

void DemoTraffic::FileTransfer(const Account& a) {
    codec::PacketHeader header = Request(a, codec::kFileDataFunction, kTradeSystem);
    header.response = true;
    std::string file = "entrust_no,stock_code,stock_name,amount,price\r\n";
    for (int rows = Between(20, 400); rows > 0; --rows) {
        const Stock& s = kStocks[Below(kStocks.size())];
        const int32_t entrust = nextEntrust_ - Between(1, 5000);
        const int32_t amount = Between(1, 50) * 100;
        file += std::to_string(entrust) + "," + s.code + "," + s.name + "," + std::to_string(amount) + "," +
                Price(s.cents) + "\r\n";
    }
    // Queued directly instead of through Emit, because the body is the bytes of a CSV file and not
    // a table for EncodeBody.
    pending_.push_back(codec::EncodeFileDataPacket(header, codec::Bytes(file.begin(), file.end())));
}

codec::PacketHeader DemoTraffic::Request(const Account& a, int32_t function, int32_t system) {
    codec::PacketHeader h;
    h.functionNo = function;
    h.senderMark = a.terminal;
    // Each header built here takes the next mark. Answer keeps it, so a reader can pair an answer
    // with its request.
    h.packetMark = nextMark_++;
    h.priority = function == kHeartbeatRequest ? 0 : 3;
    h.language = 1;
    h.livingTime = 30000;
    h.systemNo = system;
    // Draws a group member from 1 to 4, giving for example "trade#3". This is a random draw, so
    // every call of Request moves the shared sequence on.
    h.arInfo = (system == kQuoteSystem ? "quote#" : "trade#") + std::to_string(Between(1, 4));
    return h;
}

// Starts from a copy, so the function number, terminal, packetMark and arInfo stay those of the
// request; only the direction and living time change.
codec::PacketHeader DemoTraffic::Answer(const codec::PacketHeader& request) {
    codec::PacketHeader h = request;
    h.response = true;
    h.livingTime = 0;
    return h;
}

// Fills only the header. The caller must put the same text in the body's error_info and encode
// after this call, since Emit takes the header as it stands then.
void DemoTraffic::Reject(codec::PacketHeader& answer, int32_t errorNo, const std::string& text) {
    answer.returnCode = -1;
    answer.errorNo = errorNo;
    answer.errorInfo = text;
}

// Encodes at once and appends to the queue, so the order of Emit calls is the order in which Next
// delivers. The other body must already be encoded, which lets it differ in format from the main
// one.
void DemoTraffic::Emit(codec::PacketHeader header, const BizTable& body, BodyFormat format,
                       codec::Bytes otherBody) {
    codec::Packet packet;
    packet.header = std::move(header);
    packet.body = codec::EncodeBody(body, format);
    packet.otherBody = std::move(otherBody);
    pending_.push_back(codec::EncodePacket(packet));
}

// n must not be zero, as it is the divisor.
uint32_t DemoTraffic::Below(uint32_t n) {
    // Plain modulo of the engine's output: the same on every platform,
    // unlike the standard distributions.
    return static_cast<uint32_t>(rng_() % n);
}

// Both ends are included, and lo must not exceed hi. Between(-93, 93) asks Below(187) for 0 to 186
// and shifts it down by 93.
int32_t DemoTraffic::Between(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(Below(static_cast<uint32_t>(hi - lo + 1)));
}

// Chance(12) holds for the draws 0 to 11, which is 12 in 100. It costs one draw whatever the
// outcome.
bool DemoTraffic::Chance(uint32_t percent) { return Below(100) < percent; }

// Kept as text so that leading zeros survive and the length is exactly count.
std::string DemoTraffic::Digits(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<char>('0' + Below(10)));
    return out;
}

// Built from integers: snprintf("%.2f") would follow the process locale.
std::string DemoTraffic::Price(int64_t cents) {
    // Splitting the absolute value keeps the sign out of both parts: -5 gives whole part 0 and
    // fraction "5", padded to "05", and the result is "-0.05".
    const int64_t c = cents < 0 ? -cents : cents;
    std::string frac = std::to_string(c % 100);
    if (frac.size() < 2) frac.insert(0, 1, '0');
    return (cents < 0 ? "-" : "") + std::to_string(c / 100) + "." + frac;
}

// Advances the simulated time by 80 to 1500 ms before reading it, so a mere look at the time also
// uses a draw. The result is the time of day as one number without leading zeros: 34,265,500 ms is
// 34265 s, or 9 h 31 min 5 s, and gives 93105. The hour wraps at 24, while millis_ itself runs on.
int32_t DemoTraffic::Clock() {
    millis_ += Between(80, 1500);
    const int64_t seconds = millis_ / 1000;
    const int64_t h = (seconds / 3600) % 24, m = (seconds / 60) % 60, s = seconds % 60;
    return static_cast<int32_t>(h * 10000 + m * 100 + s);
}

}  // namespace host
