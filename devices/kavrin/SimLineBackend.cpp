/*
 * Plays a line box from memory: a status read takes the next due entry off the line's schedules,
 * or gives an idle report, and requests are logged instead of sent. The devices hold no state of
 * their own and pass both calls back to the box, where one mutex guards schedules, answers, log
 * and virtual clock. A query request leaves an answer that the line's next status read returns
 * ahead of the schedule.
 */
#include "kavrin/SimLineBackend.h"

#include <chrono>
#include <thread>

#include "kavrin/LineRequests.h"

// Refers to the box without owning it, so the box must outlive the devices it opened.
class TSimLineBackend::TDevice : public TLineDevice {
public:
    TDevice(TSimLineBackend& box, int line) : box_(box), line_(line) {}
    bool ReadStatus(TStatusReport& report) override { return box_.Read(line_, report); }
    bool SendRequest(const TVendorRequest& request) override { return box_.Receive(line_, request); }

private:
    TSimLineBackend& box_;
    const int line_;
};

TSimLineBackend::TSimLineBackend(bool virtualClock) : virtualClock_(virtualClock) {}

void TSimLineBackend::SetBoxes(int boxes) {
    std::lock_guard lock(mutex_);
    for (int n = 0; n < static_cast<int>(present_.size()); ++n) present_[n] = n < boxes;
}

void TSimLineBackend::SetPresent(int line, bool present) {
    std::lock_guard lock(mutex_);
    present_.at(line) = present;
}

void TSimLineBackend::ScheduleAt(int line, uint32_t tick, std::vector<TRead> reads) {
    // Read takes the front read of the front schedule unchecked, so an empty schedule must not be
    // queued.
    if (reads.empty()) return;
    std::lock_guard lock(mutex_);
    schedules_.at(line).push_back({tick, std::deque<TRead>(reads.begin(), reads.end())});
}

void TSimLineBackend::SetQueryAnswer(int line, uint16_t answer) {
    std::lock_guard lock(mutex_);
    queryAnswers_[line] = answer;
}

std::vector<TSimLineBackend::TRequest> TSimLineBackend::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool TSimLineBackend::Played(int line) {
    std::lock_guard lock(mutex_);
    return schedules_.at(line).empty();
}

std::vector<TSimLineBackend::TRead> TSimLineBackend::Ring(int reads) {
    TRead read;
    read.Report[kReportStatus] = kStatusRinging;
    return std::vector<TRead>(reads, read);
}

std::vector<TSimLineBackend::TRead> TSimLineBackend::Key(int key) {
    TRead read;
    read.Report[kReportKey] = static_cast<uint8_t>(key);
    return {read};
}

std::vector<TSimLineBackend::TRead> TSimLineBackend::Failures(int reads) {
    return std::vector<TRead>(reads, TRead{false, {}});
}

std::vector<TSimLineBackend::TRead> TSimLineBackend::CallerId(uint8_t format, const std::string& characters) {
    std::vector<TRead> reads;
    const std::string data = static_cast<char>(format) + characters;
    for (size_t i = 0; i < data.size(); ++i) {
        TRead read;
        read.Report[kReportPending] = 1;
        read.Report[kReportPosition] = static_cast<uint8_t>(i);
        read.Report[kReportData] = static_cast<uint8_t>(data[i]);
        reads.push_back(read);
    }
    // The all-zero report drops the pending byte, which ends the data: format 3 with "123" makes
    // four reads at positions 0 to 3, then this one.
    reads.push_back(TRead{});
    return reads;
}

std::unique_ptr<TLineDevice> TSimLineBackend::Open(int line) {
    std::lock_guard lock(mutex_);
    if (line < 0 || line >= static_cast<int>(present_.size()) || !present_[line]) return nullptr;
    return std::make_unique<TDevice>(*this, line);
}

uint32_t TSimLineBackend::TickCount() {
    if (!virtualClock_) {
        using namespace std::chrono;
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    std::lock_guard lock(mutex_);
    return virtualNow_;
}

void TSimLineBackend::Pause(uint32_t ms) {
    if (!virtualClock_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        virtualNow_ += ms;
    }
    // Let the other threads run; virtual time costs next to no real time.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

bool TSimLineBackend::Read(int line, TStatusReport& report) {
    // The tick is taken before the lock, because TickCount locks the same mutex when the clock is
    // virtual.
    const uint32_t now = TickCount();
    std::lock_guard lock(mutex_);
    report = {};
    // The answer uses up this read but no scheduled one; the schedule goes on with the next read.
    if (auto answer = pendingAnswers_.find(line); answer != pendingAnswers_.end()) {
        report[kReportQueryValid] = 1;
        report[kReportQueryLow] = static_cast<uint8_t>(answer->second & 0xFF);
        report[kReportQueryHigh] = static_cast<uint8_t>(answer->second >> 8);
        pendingAnswers_.erase(answer);
        return true;
    }
    auto& schedules = schedules_.at(line);
    // The signed difference keeps the order across the 32-bit wrap: now 5 against tick 0xFFFFFFFB
    // gives 10, so the schedule is due.
    if (schedules.empty() || static_cast<int32_t>(now - schedules.front().Tick) < 0) return true;
    const TRead read = schedules.front().Reads.front();
    schedules.front().Reads.pop_front();
    // Dropping the used-up schedule keeps every front non-empty and makes Played true; the next
    // schedule still waits for its own tick.
    if (schedules.front().Reads.empty()) schedules.pop_front();
    report = read.Report;
    return read.Ok;
}

bool TSimLineBackend::Receive(int line, const TVendorRequest& request) {
    const uint32_t now = TickCount();
    std::lock_guard lock(mutex_);
    requests_.push_back({line, SetupPacket(request), now});
    // Without a set answer the map yields 0. The set answer stays for later queries, and a second
    // query before the read replaces the pending one.
    if (request.Code == kRequestQuery) pendingAnswers_[line] = queryAnswers_[line];
    return true;
}
