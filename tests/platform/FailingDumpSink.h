// A dump device for tests: takes bytes up to a capacity, then fails like a
// full disk; can split writes, interrupt them, or fail the sync, the
// replacement, the folder's sync after it, or the close.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/DumpFile.h"

namespace fake {

struct DeviceState {
    size_t capacity = std::numeric_limits<size_t>::max();
    size_t maxChunk = std::numeric_limits<size_t>::max();  // bytes taken per write call
    bool interruptEveryOther = false;                      // EINTR before each real write
    bool writeZero = false;                                // answers 0 instead of failing
    int syncError = 0;
    int commitError = 0;
    int syncDirectoryError = 0;
    int closeError = 0;

    std::vector<uint8_t> bytes;  // what reached the device
    int writeCalls = 0;
    int syncCalls = 0;
    int commitCalls = 0;
    int syncDirectoryCalls = 0;
    int closeCalls = 0;
};

class FailingDumpSink final : public platform::DumpSink {
public:
    explicit FailingDumpSink(std::shared_ptr<DeviceState> state) : state_(std::move(state)) {}

    ssize_t Write(const void* data, size_t size) override {
        DeviceState& s = *state_;
        ++s.writeCalls;
        if (s.interruptEveryOther && (interrupted_ = !interrupted_)) {
            errno = EINTR;
            return -1;
        }
        if (s.writeZero) return 0;
        const size_t room = s.capacity - s.bytes.size();
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t n = std::min({size, room, s.maxChunk});
        const auto* p = static_cast<const uint8_t*>(data);
        s.bytes.insert(s.bytes.end(), p, p + n);
        return static_cast<ssize_t>(n);
    }

    int Sync() override {
        ++state_->syncCalls;
        return Answer(state_->syncError);
    }

    int Commit() override {
        ++state_->commitCalls;
        return Answer(state_->commitError);
    }

    int SyncDirectory() override {
        ++state_->syncDirectoryCalls;
        return Answer(state_->syncDirectoryError);
    }

    int Close() override {
        ++state_->closeCalls;
        return Answer(state_->closeError);
    }

private:
    static int Answer(int error) {
        if (error == 0) return 0;
        errno = error;
        return -1;
    }

    std::shared_ptr<DeviceState> state_;
    bool interrupted_ = false;
};

inline std::unique_ptr<platform::DumpStream> StreamOn(std::shared_ptr<DeviceState> state) {
    return std::make_unique<platform::DumpStream>(std::make_unique<FailingDumpSink>(state), "device.dat");
}

}  // namespace fake

namespace fake {

// Fails chosen steps of real saves to files; installed for its lifetime.
class StepFaults final : public platform::SaveFaults {
public:
    StepFaults() : previous_(platform::SetSaveFaults(this)) {}
    ~StepFaults() override { platform::SetSaveFaults(previous_); }
    StepFaults(const StepFaults&) = delete;
    StepFaults& operator=(const StepFaults&) = delete;

    // The nth time (from 0) that step runs, it fails with error.
    void Fail(platform::SaveStep step, int error, int nth = 0) { plan_.push_back({step, nth, error}); }

    int ErrorAt(platform::SaveStep step) override {
        const int call = calls_[static_cast<size_t>(step)]++;
        for (const Planned& p : plan_)
            if (p.step == step && p.nth == call) return p.error;
        return 0;
    }

private:
    struct Planned {
        platform::SaveStep step;
        int nth;
        int error;
    };
    std::vector<Planned> plan_;
    int calls_[8] = {};
    platform::SaveFaults* previous_;
};

}  // namespace fake
