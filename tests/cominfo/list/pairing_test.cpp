#include "cominfo/list/Pairing.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using recordlist::PairFacts;
using recordlist::Pairing;

// The pairing with a store's worth of keys to read back, as the list reads
// them from the store's records.
class Paired : public recordlist::KeyReader, public Pairing {
public:
    Paired() : Pairing(static_cast<recordlist::KeyReader&>(*this)) {}
    int64_t Add(const PairFacts& facts) {
        stored_[EndSeq()] = facts;
        return Pairing::Add(facts);
    }
    std::optional<recordlist::PairKey> KeyOf(int64_t seq) override {
        ++readBack;
        const auto it = stored_.find(seq);
        if (seq < FirstSeq() || seq >= EndSeq() || it == stored_.end() || !it->second.decoded)
            return std::nullopt;
        return it->second.key;
    }
    int readBack = 0;

private:
    std::map<int64_t, PairFacts> stored_;
};

PairFacts Request(int32_t function, int32_t sender = 1, int32_t mark = 7) {
    return {true, false, {function, sender, mark}};
}
PairFacts Answer(int32_t function, int32_t sender = 1, int32_t mark = 7) {
    return {true, true, {function, sender, mark}};
}
PairFacts Undecoded() { return {}; }

// What each record shows, in store order: "=k" paired with seq k, "?" a
// request waiting, "-" nothing.
std::string Shown(const Pairing& pairing) {
    std::string out;
    for (int64_t seq = pairing.FirstSeq(); seq < pairing.EndSeq(); ++seq) {
        if (!out.empty()) out += ' ';
        const int64_t other = pairing.Partner(seq);
        if (pairing.IsWaiting(seq)) {
            out += '?';
        } else if (other >= 0) {
            out += '=' + std::to_string(other);
        } else {
            out += '-';
        }
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<PairFacts> records;
    const char* shown;
};

TEST(Pairing, FollowsTheRuleOnTheCasesThatMatter) {
    const std::vector<Case> cases = {
        {"an answer pairs with its request", {Request(100), Answer(100)}, "=1 =0"},
        {"answers out of order", {Request(1), Request(2), Answer(2), Answer(1)}, "=3 =2 =1 =0"},
        {"duplicates: the most recent waiting request first",
         {Request(5), Request(5), Answer(5), Answer(5)},
         "=3 =2 =1 =0"},
        {"a third answer of a key finds none", {Request(5), Answer(5), Answer(5)}, "=1 =0 -"},
        {"an answer with no request", {Answer(9)}, "-"},
        {"an answer before its request", {Answer(9), Request(9)}, "- ?"},
        {"a request never answered", {Request(9), Answer(8)}, "? -"},
        {"sender mark is part of the key", {Request(3, 1), Answer(3, 2)}, "? -"},
        {"packet mark is part of the key", {Request(3, 1, 10), Answer(3, 1, 11)}, "? -"},
        {"a record whose header does not decode pairs with nothing",
         {Request(4), Undecoded(), Answer(4)},
         "=2 - =0"},
        {"requests interleaved with other keys",
         {Request(1), Request(2), Request(1), Answer(1), Answer(2), Answer(1)},
         "=5 =4 =3 =2 =1 =0"},
    };
    for (const Case& c : cases) {
        Paired pairing;
        pairing.Reset(0);
        for (const PairFacts& facts : c.records) pairing.Add(facts);
        EXPECT_EQ(Shown(pairing), c.shown) << c.name;
    }
}

TEST(Pairing, AHalfEvictedShowsNothing) {
    Paired pairing;
    pairing.Reset(40);
    pairing.Add(Request(1));  // 40
    pairing.Add(Request(2));  // 41
    pairing.Add(Answer(1));   // 42
    pairing.DropOldest();
    EXPECT_EQ(Shown(pairing), "? -") << "the answer's request was evicted";
    // The evicted request waits no more: a later answer of its key finds none.
    pairing.DropOldest();
    pairing.Add(Answer(2));
    EXPECT_EQ(Shown(pairing), "- -");
}

// Trimming drops the newest as if they had never come: a request whose
// answer went waits again, and pairs with the next answer.
TEST(Pairing, DroppingTheNewestUndoesItsPairing) {
    Paired pairing;
    pairing.Reset(0);
    const std::vector<PairFacts> records = {Request(5), Request(5), Answer(5), Request(6)};
    for (const PairFacts& facts : records) pairing.Add(facts);
    pairing.DropNewest(records[3]);
    pairing.DropNewest(records[2]);
    EXPECT_EQ(Shown(pairing), "? ?");
    pairing.Add(Answer(5));
    pairing.Add(Answer(6));
    pairing.Add(Answer(5));
    EXPECT_EQ(Shown(pairing), "=4 =2 =1 - =0");
}

TEST(Pairing, MarksStayThroughPairing) {
    Paired pairing;
    pairing.Reset(0);
    pairing.Add(Request(1));
    pairing.SetMarked(0, true);
    pairing.Add(Answer(1));
    EXPECT_TRUE(pairing.Marked(0));
    EXPECT_FALSE(pairing.Marked(1));
    EXPECT_EQ(pairing.Partner(0), 1);
    pairing.SetMarked(0, false);
    EXPECT_FALSE(pairing.Marked(0));
}

// The rule itself over the records since the last reset that were not
// dropped as newest: every answer looks back for the most recent request of
// its key with no answer yet. A partner evicted shows nothing.
std::string Reference(const std::vector<PairFacts>& history, int64_t historyFirst, int64_t firstSeq) {
    const size_t n = history.size();
    std::vector<int64_t> partner(n, -1);
    for (size_t a = 0; a < n; ++a) {
        if (!history[a].decoded || !history[a].response) continue;
        for (size_t r = a; r-- > 0;) {
            if (history[r].decoded && !history[r].response && history[r].key == history[a].key &&
                partner[r] < 0) {
                partner[r] = static_cast<int64_t>(a);
                partner[a] = static_cast<int64_t>(r);
                break;
            }
        }
    }
    std::string out;
    for (size_t i = static_cast<size_t>(firstSeq - historyFirst); i < n; ++i) {
        if (!out.empty()) out += ' ';
        const int64_t other = partner[i] < 0 ? -1 : partner[i] + historyFirst;
        if (history[i].decoded && !history[i].response && partner[i] < 0) {
            out += '?';
        } else if (other >= firstSeq) {
            out += '=' + std::to_string(other);
        } else {
            out += '-';
        }
    }
    return out;
}

// Few keys make duplicates and stale tops common; many make the key table
// grow and its probes collide.
TEST(Pairing, AgreesWithTheRuleThroughEvictionTrimAndClear) {
    for (const uint32_t functions : {3U, 3000U}) {
        std::mt19937 random(25);
        Paired pairing;
        pairing.Reset(0);
        std::vector<PairFacts> history;
        int64_t historyFirst = 0;
        for (int step = 0; step < 4000; ++step) {
            const auto op = random() % 100;
            const auto count = pairing.EndSeq() - pairing.FirstSeq();
            if (op < 70) {
                const auto function = static_cast<int32_t>(random() % functions);
                const auto mark = static_cast<int32_t>(random() % 2);
                PairFacts facts = random() % 10 == 0
                                      ? Undecoded()
                                      : PairFacts{true, random() % 2 == 0, {function, 1, mark}};
                pairing.Add(facts);
                history.push_back(facts);
            } else if (op < 88 && count > 0) {
                pairing.DropOldest();
            } else if (op < 99 && count > 0) {
                pairing.DropNewest(history.back());
                history.pop_back();
            } else {
                const int64_t next = pairing.EndSeq();
                pairing.Reset(next);
                history.clear();
                historyFirst = next;
            }
            ASSERT_EQ(Shown(pairing), Reference(history, historyFirst, pairing.FirstSeq()))
                << "after step " << step << " with " << functions << " functions";
        }
    }
}

}  // namespace

namespace {

// The worst case: most requests wait, each with a key of its own, past the
// keys the pairing keeps of recent records, so the buckets grow and answers
// read their requests' keys back; answers come in any order.
TEST(Pairing, AgreesWithTheRuleWhenMostRequestsWaitOnKeysOfTheirOwn) {
    std::mt19937 random(7);
    Paired pairing;
    pairing.Reset(0);
    std::vector<PairFacts> history;
    std::vector<recordlist::PairKey> asked;
    for (int step = 0; step < 12000; ++step) {
        const auto op = random() % 100;
        if (op < 70 || asked.empty()) {
            const recordlist::PairKey key{static_cast<int32_t>(random() % 8000),
                                          static_cast<int32_t>(random() % 2), 7};
            history.push_back({true, false, key});
            asked.push_back(key);
        } else if (op < 98) {
            history.push_back({true, true, asked[random() % asked.size()]});
        } else {
            history.push_back(Undecoded());
        }
        pairing.Add(history.back());
        if (random() % 50 == 0) {
            pairing.DropNewest(history.back());
            history.pop_back();
        }
        if (step % 3000 == 2999 || step == 11999) {
            ASSERT_EQ(Shown(pairing), Reference(history, 0, pairing.FirstSeq())) << "after step " << step;
        }
    }
    for (int i = 0; i < 5000; ++i) pairing.DropOldest();
    EXPECT_EQ(Shown(pairing), Reference(history, 0, pairing.FirstSeq()));
    EXPECT_GT(pairing.readBack, 0);
}

}  // namespace
