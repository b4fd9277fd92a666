/*
 * Imitates the handset in memory. Reports queued by Input come out of a device's Read in order,
 * those passed to Write are recorded, and Plug sets whether the device is present. One mutex
 * guards all of this, and a condition variable wakes a waiting Read. Found devices only refer back
 * to the backend, so it must outlive them, and they share one input queue.
 */
#include "tessaly/SimHandsetBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

class TSimHandsetBackend::TDevice : public THandsetDevice {
public:
    explicit TDevice(TSimHandsetBackend& sim) : sim_(sim) {}
    size_t InputLength() const override { return sim_.inputLength_; }
    size_t OutputLength() const override { return sim_.outputLength_; }
    std::string Node() const override { return kNode; }
    bool Write(const THidReport& report) override { return sim_.Write(report); }
    int Read(THidReport& report, int timeoutMs) override { return sim_.Read(report, timeoutMs); }

private:
    TSimHandsetBackend& sim_;
};

TSimHandsetBackend::TSimHandsetBackend(size_t inputLength, size_t outputLength)
    : inputLength_(inputLength), outputLength_(outputLength) {}

void TSimHandsetBackend::Plug(bool present) {
    TChange watcher;
    {
        std::lock_guard lock(mutex_);
        present_ = present;
        watcher = watcher_;
    }
    // Wakes a waiting Read, so that an unplugged device fails at once and not after its timeout.
    changed_.notify_all();
    // Called on a copy with the mutex released, because the watcher may call back into Find or
    // Unwatch, which lock it.
    if (watcher) watcher(present, kNode);
}

void TSimHandsetBackend::Input(const THidReport& report) {
    {
        std::lock_guard lock(mutex_);
        inputs_.push_back(report);
    }
    changed_.notify_all();
}

THidReport TSimHandsetBackend::KeyReport(uint8_t key, bool offHook) {
    // Key 21 off-hook gives 0, 1, 21, 1 and then zeros, byte 0 being the report id.
    THidReport report(18, 0);
    report[1] = 1;
    report[2] = key;
    report[3] = offHook ? 1 : 0;
    return report;
}

std::vector<THidReport> TSimHandsetBackend::Outputs() {
    std::lock_guard lock(mutex_);
    return outputs_;
}

void TSimHandsetBackend::SetEeprom(const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    eeprom_ = bytes;
    // A read takes 16 bytes from an address of up to 255, so the last one it can touch is 270.
    eeprom_.resize(256 + 16, 0);
}

bool TSimHandsetBackend::Drained() {
    std::lock_guard lock(mutex_);
    return inputs_.empty();
}

std::unique_ptr<THandsetDevice> TSimHandsetBackend::Find(uint16_t vendor, uint16_t product) {
    std::lock_guard lock(mutex_);
    if (!present_ || vendor != 0x04B4 || product != 0x0302) return nullptr;
    return std::make_unique<TDevice>(*this);
}

void TSimHandsetBackend::Watch(TChange changed) {
    std::lock_guard lock(mutex_);
    watcher_ = std::move(changed);
}

void TSimHandsetBackend::Unwatch() {
    std::lock_guard lock(mutex_);
    watcher_ = nullptr;
}

int TSimHandsetBackend::Read(THidReport& report, int timeoutMs) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [this] { return !inputs_.empty() || !present_; });
    // Absence is tested before the queue: reports still queued stay there and can be read once the
    // device is back.
    if (!present_) return -1;
    if (inputs_.empty()) return 0;
    report = inputs_.front();
    inputs_.pop_front();
    // An empty report is taken off the queue but counts as none.
    return report.empty() ? 0 : 1;
}

bool TSimHandsetBackend::Write(const THidReport& report) {
    std::lock_guard lock(mutex_);
    if (!present_ || report.size() != outputLength_) return false;
    outputs_.push_back(report);
    if (!outputLog_.empty()) {
        // Opened and closed for each report, so every line is in the file by the time Write
        // returns.
        if (std::FILE* log = std::fopen(outputLog_.c_str(), "a")) {
            for (size_t i = 0; i < report.size(); ++i) std::fprintf(log, i ? " %02x" : "%02x", report[i]);
            std::fputc('\n', log);
            std::fclose(log);
        }
    }
    // An EEPROM read request is answered at once, as the handset does.
    if (!eeprom_.empty() && report.size() > 3 && report[1] == 2 && report[2] == 2) {
        THidReport answer(inputLength_, 0);
        answer[1] = 2;
        // Byte 3 of the request is the address; the data fills bytes 2 to 17, so input reports
        // need at least 18 bytes.
        std::copy_n(eeprom_.begin() + report[3], 16, answer.begin() + 2);
        // Queued directly, since Input would lock the mutex already held here.
        inputs_.push_back(answer);
        changed_.notify_all();
    }
    return true;
}

void TSimHandsetBackend::LogOutputsTo(const std::string& path) {
    std::lock_guard lock(mutex_);
    outputLog_ = path;
}
