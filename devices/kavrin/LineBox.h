#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "LineLibrary.h"
#include "kavrin/EventRing.h"
#include "kavrin/LineBackend.h"
#include "kavrin/LineNumber.h"
#include "kavrin/LineStatus.h"

// The line box library's state and work behind its exports: up to 128 lines watched by one poll thread,
// the caller's number collected from caller-ID data or DTMF keys, events handed to one callback, and the
// requests to the box. Every line argument is cut to its low 7 bits.
class TLineBox {
public:
    static constexpr int kLines = 128;
    static constexpr int32_t kVersion = 101;

    explicit TLineBox(std::unique_ptr<TLineBackend> backend);
    TLineBox(const TLineBox&) = delete;
    TLineBox& operator=(const TLineBox&) = delete;
    // Stops and joins the library's threads: no callback runs after this.
    ~TLineBox();

    intptr_t Setup(TLineCallback callback, int32_t rawKeys);
    int32_t Begin(int32_t line, int32_t mode);
    int32_t End(int32_t line);
    // A copy of the number for the calling thread, valid until it asks for this line again.
    const char* GetNumber(int32_t line);
    int32_t SetupFsk(int32_t line, int32_t a, int32_t b, int32_t c);
    int32_t Dial(int32_t line, const char* text);
    int32_t Hookup(int32_t line, int32_t offHook);
    int32_t Shield(int32_t line, int32_t on);
    int32_t Check(int32_t line, uint32_t argument);
    int32_t GetData(int32_t line, uint8_t* report);
    int32_t SetConfig(int32_t line, int32_t request, int32_t value);
    int32_t GetState(int32_t line, uint16_t* state);
    int32_t SetExPort(int32_t line, int32_t value);
    int32_t DiaDtmf(int32_t line, int32_t key);
    uint16_t UpdateCrc(uint8_t byte);
    void ClearCrc();

private:
    struct TLine {
        std::atomic<bool> Open{false};
        std::mutex Lock;  // everything below
        uint8_t Configuration = 0x40;
        TLineStatus Status;
    };

    bool Send(int line, const TVendorRequest& request);
    void Poll(std::stop_token stop);
    // One status read of an open line and what follows from it; true while caller-ID data is coming.
    bool PollLine(int line);
    void StopThreads(std::unique_lock<std::mutex>& lifecycle);

    std::unique_ptr<TLineBackend> backend_;
    std::array<TLine, kLines> lines_;
    TEventRing ring_;
    std::atomic<bool> rawKeys_{false};
    std::mutex lifecycle_;  // opening and closing lines, the poll thread, the query
    int openCount_ = 0;
    std::jthread poll_;
    std::mutex pollLock_;  // held by the poll thread while it works on a line
    int paused_ = 0;       // queries running; the poll thread leaves the box alone meanwhile
    std::mutex crcLock_;
    uint16_t crc_ = 0;
};
