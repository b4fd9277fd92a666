/*
 * Drives a USB handset: outgoing reports set ringer, light, display and EEPROM, while one poll
 * thread per attached device does the reading. That thread turns key and hook reports into
 * callbacks and hands EEPROM answers to the thread waiting in ReadEeprom. Open and the backend's
 * arrival notice both attach a device and start polling; Close and a removal detach it. The device
 * pointer is shared under lock_, but writes, callbacks and joins happen outside it, because a
 * callback may call back into this class.
 */
#include "tessaly/Handset.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "tessaly/HandsetKeys.h"

namespace {

constexpr int kPollPauseMs = 10, kReadWaitMs = 100, kEepromWaitMs = 300;
constexpr uint8_t kReportKeys = 1, kReportEeprom = 2, kReportLcd = 3;
constexpr uint8_t kEepromWrite = 1, kEepromReadRequest = 2, kEepromReadEnd = 3;
constexpr int kEepromBlock = 16;

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

THandset::THandset(std::unique_ptr<THandsetBackend> backend, TClock clock)
    : backend_(std::move(backend)), clock_(clock ? std::move(clock) : TClock(LocalNow)) {}

THandset::~THandset() {
    Close();
    JoinParked();
}

int32_t THandset::Open(void*) {
    // The window of other systems' device-change messages has no use here: the backend's watch takes
    // its place.
    JoinParked();
    std::unique_lock lock(lock_);
    if (!watching_) {
        backend_->Watch([this](bool arrived, const std::string& node) { DeviceChanged(arrived, node); });
        watching_ = true;
    }
    // Opening again while attached succeeds and leaves the device and its poll thread as they are.
    if (attached_) return 0;
    if (auto found = backend_->Find(kVendor, kProduct)) {
        device_ = std::move(found);
        segments_ = {};
        // -1 means the hook is not known yet. With the reported state starting as on hook, a
        // handset lying on its hook causes no event and a lifted one is announced.
        hookStatus_ = -1;
        hookReportedOn_ = true;
        attached_ = true;
        StartPoll();
        return 0;
    }
    // The watch stays on after this failure, so a handset plugged in later is attached by
    // DeviceChanged without another Open.
    lastError_ = kHandsetErrorNoHandset;
    return -1;
}

int32_t THandset::Bind(THandsetKeyCallback keyCallback, THandsetDeviceCallback deviceCallback) {
    // With no window to take over, a device callback is kept whenever one is given; two nulls unbind.
    if (!keyCallback && !deviceCallback) {
        keyCallback_ = nullptr;
        deviceCallback_ = nullptr;
        return 0;
    }
    if (deviceCallback) deviceCallback_ = deviceCallback;
    if (keyCallback) keyCallback_ = keyCallback;
    return 0;
}

int32_t THandset::Ring(int32_t on) {
    THidReport report = NewReport();
    // NewReport is empty when no handset is attached, so this check covers that case as well as
    // reports that are too short.
    if (report.size() < 4) return -1;
    report[1] = 1;
    report[2] = on ? 0xFF : 0;
    report[3] = 0x11;
    return Send(std::move(report)) ? 0 : -1;
}

int32_t THandset::Light(int32_t on) {
    THidReport report = NewReport();
    if (report.size() < 4) return -1;
    report[1] = 1;
    report[2] = 0x11;
    report[3] = on ? 0xFF : 0;
    return Send(std::move(report)) ? 0 : -1;
}

int32_t THandset::DisplayLcd(int32_t operation, int32_t flag, int32_t count, const char* text,
                             int32_t showTime) {
    THidReport report;
    {
        std::lock_guard lock(lock_);
        // The segments are updated even with no device attached, so a later call that finds one
        // sends the picture built up so far.
        ApplyLcdOperation(segments_, operation, flag, count, text ? std::string(text) : std::string(),
                          showTime != 0, clock_());
        if (!device_) return 0;
        report.assign(device_->OutputLength(), 0);
        if (report.size() < 2) return 0;
        report[1] = kReportLcd;
        // The whole picture goes out each time, cut to what fits behind the two header bytes.
        std::copy_n(segments_.begin(), std::min(segments_.size(), report.size() - 2), report.begin() + 2);
    }
    Send(std::move(report));
    return 0;
}

int32_t THandset::Close() {
    std::jthread poll;
    std::shared_ptr<THandsetDevice> device;
    bool watching;
    {
        std::lock_guard lock(lock_);
        watching = watching_;
        watching_ = false;
        keyCallback_ = nullptr;
        deviceCallback_ = nullptr;
        attached_ = false;
        // The thread is taken out under the lock but joined after it: a key callback still running
        // on it may be waiting for lock_ in Ring or Light.
        poll = ReleasePoll();
        device = std::move(device_);
    }
    // Not under the lock: a change being handled may be waiting for it.
    if (watching) backend_->Unwatch();
    if (poll.joinable()) poll.join();
    return 0;
}

int32_t THandset::WriteEeprom(int32_t address, int32_t length, const uint8_t* data) {
    const int n = length & 0xFF;
    // Only the low bytes of address and length count. Address 250 with length 5 passes and reaches
    // cells 251 to 255; length 6 is refused.
    if ((address & 0xFF) + n > 255) {
        lastError_ = kHandsetErrorEepromRange;
        return -1;
    }
    if (n > 0 && !data) return -1;
    bool any = n == 0;
    for (int i = 0; i < n; ++i) {
        THidReport report = NewReport();
        if (report.size() < 6) return -1;
        const auto at = static_cast<uint8_t>(address + 1 + i);
        report[1] = kReportEeprom;
        report[2] = kEepromWrite;
        report[3] = at;
        report[4] = at;
        report[5] = data[i];
        // Send stands left of the ||, so every byte is still sent after one has succeeded. The
        // result is 0 once at least one write went out.
        any = Send(std::move(report)) || any;
    }
    return any ? 0 : -1;
}

// Reads in blocks of 16, each a request, a wait for the poll thread's answer and an end report.
// Call it from outside the key callback: that runs on the poll thread, which could not fetch the
// answer meanwhile.
int32_t THandset::ReadEeprom(int32_t address, int32_t length, uint8_t* buffer) {
    const int c = length & 0xFF;
    if ((address & 0xFF) + c > 255) {
        lastError_ = kHandsetErrorEepromRange;
        return -1;
    }
    if (c > 0 && !buffer) return -1;
    // There is one answer slot, so two reads at once would take each other's blocks.
    std::lock_guard oneRead(eepromRead_);
    bool complete = true;
    // Rounds up: 20 bytes need two blocks, and the second supplies only 4.
    const int blocks = (c + kEepromBlock - 1) / kEepromBlock;
    for (int i = 0; i < blocks; ++i) {
        THidReport request = NewReport();
        if (request.size() < 5) return -1;
        request[1] = kReportEeprom;
        request[2] = kEepromReadRequest;
        // Cells count from 1 on the device: block 1 of a read at address 5 asks for cell 22.
        request[3] = static_cast<uint8_t>(i * kEepromBlock + address + 1);
        {
            // The slot is cleared and armed before the request goes out; an answer that came
            // before eepromWaiting_ was set would be dropped.
            std::lock_guard lock(eepromLock_);
            eepromAnswer_.reset();
            eepromWaiting_ = true;
        }
        std::optional<THidReport> answer;
        if (Send(std::move(request))) {
            // The poll thread reads the device; it hands the answer over.
            std::unique_lock lock(eepromLock_);
            // The predicate catches an answer that arrived before the wait began and ignores
            // spurious wakeups.
            eepromAnswered_.wait_for(lock, std::chrono::milliseconds(kEepromWaitMs),
                                     [this] { return eepromAnswer_.has_value(); });
            answer = std::move(eepromAnswer_);
        }
        {
            std::lock_guard lock(eepromLock_);
            eepromWaiting_ = false;
            // Needed even after the move above, which leaves the optional engaged; it also
            // discards an answer that came just after the timeout.
            eepromAnswer_.reset();
        }
        THidReport end = NewReport();
        if (end.size() >= 3) {
            end[1] = kReportEeprom;
            end[2] = kEepromReadEnd;
            Send(std::move(end));
        }
        const int take = std::min(kEepromBlock, c - i * kEepromBlock);
        uint8_t* into = buffer + i * kEepromBlock;
        if (answer && answer->size() >= 2 + kEepromBlock) {
            std::memcpy(into, answer->data() + 2, take);
        } else {
            // A missing block reads as zeros and the loop goes on, so later blocks are still
            // fetched although the result will be -1.
            std::memset(into, 0, take);
            complete = false;
        }
    }
    return complete ? 0 : -1;
}

int32_t THandset::GetDeviceCapacity(int32_t item) {
    switch (item) {
        case 1:
            return kVendor;
        case 2:
            return kProduct;
        case 3:
        case 5:
        case 6:
        case 9:
            return 1;
        case 4:
            return 255;
        case 8:
            return 0;
        default:
            return -1;
    }
}

int32_t THandset::NotSupported() {
    lastError_ = kHandsetErrorNotSupported;
    return -1;
}

int32_t THandset::GetLastError() {
    // Reading the error clears it, so a second call gives 0 until something fails again.
    return lastError_.exchange(0);
}

void THandset::DeviceChanged(bool arrived, const std::string& node) {
    THandsetDeviceCallback callback = nullptr;
    std::jthread poll;
    std::shared_ptr<THandsetDevice> device;
    {
        std::lock_guard lock(lock_);
        if (arrived) {
            if (attached_) return;
            // The node is not used on arrival: the backend is asked for the handset, so the
            // arrival of some other device ends here.
            auto found = backend_->Find(kVendor, kProduct);
            if (!found) return;
            device_ = std::move(found);
            hookStatus_ = -1;
            hookReportedOn_ = true;
            attached_ = true;
            StartPoll();
        } else {
            // Only the removal of the node in use detaches; others are ignored.
            if (!attached_ || !device_ || device_->Node() != node) return;
            attached_ = false;
            poll = ReleasePoll();
            device = std::move(device_);
        }
        callback = deviceCallback_;
    }
    // Called with the lock released, so the callback may use the handset. On removal it runs
    // before the join, so the old poll thread may still be finishing a step.
    if (callback) callback(arrived ? 1 : 0, 0);
    if (poll.joinable()) poll.join();
}

bool THandset::Send(THidReport report) {
    std::shared_ptr<THandsetDevice> device;
    {
        std::lock_guard lock(lock_);
        // This copy keeps the device alive through the write even if Close or a removal lets go of
        // it meanwhile.
        device = device_;
    }
    return device && device->Write(report);
}

THidReport THandset::NewReport() const {
    // A report starts zeroed: bytes of an earlier report are never sent again.
    std::lock_guard lock(lock_);
    return device_ ? THidReport(device_->OutputLength(), 0) : THidReport();
}

void THandset::StartPoll() {
    // The thread holds its own share of the device, so a read in progress stays valid after
    // device_ is moved away.
    auto device = device_;
    poll_ = std::jthread([this, device](std::stop_token stop) { Poll(stop, device); });
}

std::jthread THandset::ReleasePoll() {
    return parked_.Release(std::move(poll_));
}

void THandset::JoinParked() {
    parked_.JoinAll();
}

void THandset::Poll(std::stop_token stop, std::shared_ptr<THandsetDevice> device) {
    lastCode_ = kHandsetNoKey;
    while (!stop.stop_requested()) {
        PollStep(*device);
        if (stop.stop_requested()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollPauseMs));
    }
}

void THandset::PollStep(THandsetDevice& device) {
    // Hook changes seen in an earlier report are announced first, one per step and without a read.
    // The flag is set before the call, so each change is reported once.
    if (const THandsetKeyCallback callback = keyCallback_) {
        if (hookStatus_ == 1 && !hookReportedOn_) {
            hookReportedOn_ = true;
            callback(kHandsetOnHook);
            return;
        }
        if (hookStatus_ == 0 && hookReportedOn_) {
            hookReportedOn_ = false;
            callback(kHandsetOffHook);
            return;
        }
    }
    // The only reader of the device: EEPROM answers are read here too, with or without a key callback.
    THidReport report;
    const bool read = device.Read(report, kReadWaitMs) == 1 && report.size() >= 2;
    if (read && report[1] == kReportEeprom) {
        std::lock_guard lock(eepromLock_);
        // An answer nobody waits for, such as one after the timeout, is dropped so that it cannot
        // pass for the next block.
        if (eepromWaiting_) {
            eepromAnswer_ = std::move(report);
            eepromAnswered_.notify_all();
        }
        return;
    }
    // The callback as it is now: it may have been bound while the read waited.
    const THandsetKeyCallback callback = keyCallback_;
    if (!callback) return;
    int32_t code = kHandsetNoKey;
    if (read && report[1] == kReportKeys && report.size() >= 4) {
        code = HandsetKeyCode(report[2]);
        // Byte 3 at zero means on hook, stored as 1; the next step compares it with what was last
        // reported.
        hookStatus_ = report[3] == 0 ? 1 : 0;
    }
    // A held key is reported once. A step that yields no key, even a read that timed out, resets
    // lastCode_, so the same key then counts as a new press.
    if (code == lastCode_ && code != kHandsetNoKey) return;
    lastCode_ = code;
    if (code != kHandsetNoKey) callback(code);
}
