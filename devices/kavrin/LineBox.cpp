/*
 * Keeps the lines' state and shares it between the callers and one poll thread. Begin marks a line
 * open and, for the first one, starts the delivery and poll threads; End of the last one stops
 * them. The poll thread folds each report into the line's status and posts the resulting events to
 * the ring, which runs the callback. Callers' requests open the device anew instead of sharing the
 * poll thread's. Where locks nest, the order is lifecycle_, pollLock_, then a line's Lock.
 */
#include "kavrin/LineBox.h"

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "kavrin/Crc16.h"
#include "kavrin/LineRequests.h"

namespace {

constexpr uint8_t kDefaultConfiguration = 0x40, kShieldBit = 0x20;
constexpr uint32_t kCycleMs = 50, kBurstMs = 10;

// The result is 0 to 127 and so fits lines_ whatever is passed: 130 becomes 2, and -1 becomes 127.
int LineOf(int32_t line) {
    return line & 0x7F;
}

}  // namespace

TLineBox::TLineBox(std::unique_ptr<TLineBackend> backend) : backend_(std::move(backend)) {}

TLineBox::~TLineBox() {
    std::unique_lock lifecycle(lifecycle_);
    // With the lines closed, the poll thread finds no further line to read while it is being
    // stopped.
    for (TLine& line : lines_) line.Open = false;
    openCount_ = 0;
    StopThreads(lifecycle);
    // A delivery thread that closed the last line from inside the callback may still be on its way out.
    ring_.JoinParked();
}

// Expects the lock held and returns with it released. Both threads are moved out first, so a Begin
// that gets the lock during the joins can start new ones.
void TLineBox::StopThreads(std::unique_lock<std::mutex>& lifecycle) {
    std::jthread poll = std::move(poll_);
    poll.request_stop();
    std::jthread delivery = ring_.Release();
    // A callback may be calling back into the library: join without holding its locks.
    lifecycle.unlock();
    if (poll.joinable()) poll.join();
    ring_.Join(std::move(delivery));
}

intptr_t TLineBox::Setup(TLineCallback callback, int32_t rawKeys) {
    ring_.SetCallback(callback);
    rawKeys_ = rawKeys != 0;
    return rawKeys;
}

int32_t TLineBox::Begin(int32_t lineArgument, int32_t mode) {
    const int n = LineOf(lineArgument);
    TLine& line = lines_[n];
    // Comes before lifecycle_ is taken, because a callback still running on a parked thread may
    // need that lock to finish.
    ring_.JoinParked();
    std::unique_lock lifecycle(lifecycle_);
    {
        std::lock_guard lock(line.Lock);
        // Runs even for a line already open, so a second Begin answers 0 but still clears the
        // flags.
        line.Status.State &= ~kStateFlags;
    }
    if (line.Open) return 0;
    {
        std::lock_guard lock(line.Lock);
        line.Configuration = kDefaultConfiguration;
        line.Status.DigitCount = 0;
    }
    bool opened = false;
    // Only a probe: the device is closed again before the body runs, and later reads and requests
    // open their own.
    if (backend_->Open(n)) {
        // Open before the poll thread starts, so its first pass reads the line.
        opened = line.Open = true;
        if (openCount_ == 0) {
            // Creating a thread can throw. The line is then closed again, and the StopThreads
            // below ends a delivery thread that did start.
            try {
                ring_.Start();
                poll_ = std::jthread([this](std::stop_token stop) { Poll(stop); });
            } catch (const std::system_error&) {
                opened = line.Open = false;
            }
        }
        if (opened) ++openCount_;
    }
    if (opened) {
        // The request goes out without the lock. The line stays open even if it fails, so End is
        // still needed.
        lifecycle.unlock();
        return Send(n, ModeRequest(mode)) ? 1 : 0;
    }
    if (openCount_ == 0) StopThreads(lifecycle);
    return 0;
}

int32_t TLineBox::End(int32_t lineArgument) {
    TLine& line = lines_[LineOf(lineArgument)];
    std::unique_lock lifecycle(lifecycle_);
    // The exchange lets one caller alone lower the count for an open line; ending a closed line
    // changes nothing and answers 1.
    if (!line.Open.exchange(false)) return 1;
    if (--openCount_ > 0) return 1;
    StopThreads(lifecycle);
    return 1;
}

const char* TLineBox::GetNumber(int32_t lineArgument) {
    const int n = LineOf(lineArgument);
    // Each thread reads its own copy, so a number being read is never rewritten under the reader.
    thread_local std::array<TNumberText, kLines> texts{};
    TNumberRecord record;
    {
        // The record is copied under the lock and converted after it, so the poll thread is held
        // up only briefly.
        std::lock_guard lock(lines_[n].Lock);
        record = lines_[n].Status.Record;
    }
    return NumberTextFromRecord(record, texts[n]);
}

int32_t TLineBox::SetupFsk(int32_t line, int32_t a, int32_t b, int32_t c) {
    return Send(LineOf(line), FskRequest(a, b, c)) ? 1 : 0;
}

int32_t TLineBox::Dial(int32_t lineArgument, const char* text) {
    constexpr size_t kBufferChars = 259, kMaxCharacters = 200;
    const int n = LineOf(lineArgument);
    // Reads at most 259 characters, so a text without a terminator in that span is cut there; null
    // dials nothing but still goes off-hook.
    const std::string digits = text ? std::string(text, strnlen(text, kBufferChars)) : std::string();
    if (!Send(n, HookupRequest(true))) return 0;
    backend_->Pause(100);
    // The limit of 200 counts pauses and skipped punctuation as well as digits.
    for (size_t i = 0; i < digits.size() && i < kMaxCharacters; ++i) {
        const char c = digits[i];
        int key;
        switch (c) {
            case '0':
                key = 10;
                break;
            case '*':
                key = 11;
                break;
            case '#':
                key = 12;
                break;
            case ',':
                backend_->Pause(500);
                continue;
            case ' ':
                backend_->Pause(1000);
                continue;
            case '(':
            case ')':
            case '-':
            case '~':
                continue;
            default:
                // Digits 1 to 9 are their own low nibble: '5' is 0x35 and gives 5. Other
                // characters are cut the same way, so 'A' (0x41) dials 1.
                key = c & 0x0F;
                break;
        }
        // The tone sounds until the end code is sent: 200 ms on, then 200 ms of silence. A failure
        // stops the dialling and leaves the line off-hook.
        if (!Send(n, DtmfRequest(key))) return 0;
        backend_->Pause(200);
        if (!Send(n, DtmfRequest(kDtmfToneEnd))) return 0;
        backend_->Pause(200);
    }
    return 1;
}

int32_t TLineBox::Hookup(int32_t line, int32_t offHook) {
    return Send(LineOf(line), HookupRequest(offHook != 0)) ? 1 : 0;
}

int32_t TLineBox::Shield(int32_t lineArgument, int32_t on) {
    const int n = LineOf(lineArgument);
    uint8_t configuration;
    {
        // The bit is changed under the lock but sent after it; it stays changed even if the
        // request fails.
        std::lock_guard lock(lines_[n].Lock);
        if (on)
            lines_[n].Configuration |= kShieldBit;
        else
            lines_[n].Configuration &= ~kShieldBit;
        configuration = lines_[n].Configuration;
    }
    return Send(n, ShieldRequest(configuration)) ? 1 : 0;
}

int32_t TLineBox::Check(int32_t lineArgument, uint32_t argument) {
    const int n = LineOf(lineArgument);
    // Held for the whole query, so other Begin and End calls wait for more than a second.
    std::lock_guard lifecycle(lifecycle_);
    if (!lines_[n].Open) return 0;
    {
        // Getting this lock means the poll thread has finished its current line; the raised count
        // then keeps it off the box after the lock is released.
        std::lock_guard lock(pollLock_);
        ++paused_;
    }
    backend_->Pause(1000);
    int32_t answer = 0;
    if (auto device = backend_->Open(n); device && device->SendRequest(QueryRequest(argument))) {
        backend_->Pause(50);
        TStatusReport report{};
        // The answer is used only when the box marks it valid: low 0x34 and high 0x12 give 0x1234.
        // Otherwise the result is 0.
        if (device->ReadStatus(report) && report[kReportQueryValid] == 1)
            answer = report[kReportQueryLow] | report[kReportQueryHigh] << 8;
    }
    std::lock_guard lock(pollLock_);
    --paused_;
    return answer;
}

int32_t TLineBox::GetData(int32_t line, uint8_t* report) {
    TStatusReport read{};
    // Works without a prior Begin. The caller's buffer needs room for 8 bytes and is left
    // untouched on failure.
    auto device = backend_->Open(LineOf(line));
    if (!device || !device->ReadStatus(read)) return 0;
    if (report) std::memcpy(report, read.data(), read.size());
    return 1;
}

int32_t TLineBox::SetConfig(int32_t line, int32_t request, int32_t value) {
    return Send(LineOf(line), ConfigRequest(request, value)) ? 1 : 0;
}

int32_t TLineBox::GetState(int32_t lineArgument, uint16_t* state) {
    TLine& line = lines_[LineOf(lineArgument)];
    std::lock_guard lock(line.Lock);
    if (state) *state = line.Status.State;
    // Copying and clearing share one lock, so a flag the poll thread sets in between cannot be
    // lost.
    line.Status.State &= ~kStateFlags;
    return 1;
}

int32_t TLineBox::SetExPort(int32_t line, int32_t value) {
    return Send(LineOf(line), ExPortRequest(value)) ? 1 : 0;
}

int32_t TLineBox::DiaDtmf(int32_t line, int32_t key) {
    return Send(LineOf(line), DtmfRequest(key)) ? 1 : 0;
}

uint16_t TLineBox::UpdateCrc(uint8_t byte) {
    std::lock_guard lock(crcLock_);
    crc_ = Crc16ArcUpdate(crc_, byte);
    return crc_;
}

void TLineBox::ClearCrc() {
    std::lock_guard lock(crcLock_);
    crc_ = 0;
}

bool TLineBox::Send(int line, const TVendorRequest& request) {
    // The device is open only for this one request, and false covers both a failed open and a
    // failed send.
    auto device = backend_->Open(line);
    return device && device->SendRequest(request);
}

void TLineBox::Poll(std::stop_token stop) {
    while (!stop.stop_requested()) {
        for (int n = 0; n < kLines && !stop.stop_requested(); ++n) {
            // Open is read again on each pass, so End also breaks off a burst. A line sending
            // caller-ID data is read again after 10 ms; otherwise each round is followed by 50 ms.
            while (lines_[n].Open) {
                bool burst;
                {
                    std::lock_guard lock(pollLock_);
                    if (paused_ > 0) break;
                    burst = PollLine(n);
                }
                if (!burst || stop.stop_requested()) break;
                backend_->Pause(kBurstMs);
            }
        }
        if (!stop.stop_requested()) backend_->Pause(kCycleMs);
    }
}

bool TLineBox::PollLine(int n) {
    TLine& line = lines_[n];
    TStatusReport report{};
    bool read;
    {
        auto device = backend_->Open(n);
        read = device && device->ReadStatus(report);
    }
    if (!read) {
        {
            std::lock_guard lock(line.Lock);
            line.Status.State |= kStateDeviceError;
        }
        // Repeated on each pass for as long as the line cannot be read.
        ring_.Post(LineEventCode(n, kLineEventDeviceError));
        return false;
    }

    // Events are collected under the line's lock and posted after it, so the status is already up
    // to date when the callback asks for it.
    std::vector<uint32_t> events;
    bool burst;
    {
        std::lock_guard lock(line.Lock);
        burst = TakeStatusReport(line.Status, n, report, backend_->TickCount(), rawKeys_, events);
    }
    for (uint32_t code : events) ring_.Post(code);
    return burst;
}
