// Seeded desk traffic for the demo feed: logins, queries answering many
// rows, orders, rejections, pushes, file transfers and heartbeats. The same
// seed always gives the same packets; every value is made up.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "codec/PacketCodec.h"

namespace host {

class DemoTraffic {
public:
    static constexpr uint64_t kDefaultSeed = 20240611;
    // The heartbeat pair; no other demo function number lies in 1000..1009.
    static constexpr int32_t kHeartbeatRequest = 1000;
    static constexpr int32_t kHeartbeatAnswer = 1001;

    explicit DemoTraffic(uint64_t seed = kDefaultSeed);

    // The next packet, encoded.
    codec::Bytes Next();

private:
    struct Account {
        std::string id;
        std::string name;
        std::string password;
        std::string fundPassword;
        int32_t terminal = 0;
    };

    void Generate();
    void Login(const Account& a);
    void PasswordChange(const Account& a);
    void Heartbeat(const Account& a);
    void Quote(const Account& a);
    void Holdings(const Account& a);
    void FundQuery(const Account& a);
    void TodayOrders(const Account& a);
    void Order(const Account& a);
    void Cancel(const Account& a);
    void DealPush(const Account& a);
    void FileTransfer(const Account& a);

    codec::PacketHeader Request(const Account& a, int32_t function, int32_t system);
    static codec::PacketHeader Answer(const codec::PacketHeader& request);
    static void Reject(codec::PacketHeader& answer, int32_t errorNo, const std::string& text);
    void Emit(codec::PacketHeader header, const codec::BizTable& body, codec::BodyFormat format,
              codec::Bytes otherBody = {});

    uint32_t Below(uint32_t n);  // 0 .. n-1
    int32_t Between(int32_t lo, int32_t hi);
    bool Chance(uint32_t percent);
    std::string Digits(int count);
    static std::string Price(int64_t cents);
    int32_t Clock();  // HHMMSS of the desk's day, moving on with each call

    std::mt19937_64 rng_;
    std::vector<Account> accounts_;
    std::deque<codec::Bytes> pending_;
    int32_t nextMark_ = 1;
    int32_t nextEntrust_ = 100001;
    int64_t millis_ = (9 * 3600 + 30 * 60) * 1000LL;
    bool loggedIn_ = false;
};

}  // namespace host
