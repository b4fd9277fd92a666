#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "HandsetLibrary.h"
#include "common/ParkedThreads.h"
#include "tessaly/HandsetBackend.h"
#include "tessaly/LcdSegments.h"

// The handset library's state and work behind its exports: one USB handset per process, found among the
// HID devices, its keys and hook switch read on a poll thread of its own and reported to the key callback,
// its comings and goings followed through the backend and reported to the device callback, and its output
// reports (ringer, light, LCD, EEPROM).
class THandset {
public:
    static constexpr uint16_t kVendor = 0x04B4;
    static constexpr uint16_t kProduct = 0x0302;
    static constexpr int32_t kVersion = 531;

    // The clock that the LCD's date and time come from.
    using TClock = std::function<std::tm()>;

    explicit THandset(std::unique_ptr<THandsetBackend> backend, TClock clock = {});
    THandset(const THandset&) = delete;
    THandset& operator=(const THandset&) = delete;
    ~THandset();

    int32_t Open(void* window);
    int32_t Bind(THandsetKeyCallback keyCallback, THandsetDeviceCallback deviceCallback);
    int32_t Ring(int32_t on);
    int32_t Light(int32_t on);
    int32_t DisplayLcd(int32_t operation, int32_t flag, int32_t count, const char* text, int32_t showTime);
    int32_t Close();
    int32_t WriteEeprom(int32_t address, int32_t length, const uint8_t* data);
    int32_t ReadEeprom(int32_t address, int32_t length, uint8_t* buffer);
    int32_t GetDeviceCapacity(int32_t item);
    int32_t NotSupported();
    int32_t GetLastError();
    int32_t GetHookStatus() const { return hookStatus_; }

    // A HID device came or went (from the backend's watch).
    void DeviceChanged(bool arrived, const std::string& node);

private:
    bool Send(THidReport report);
    THidReport NewReport() const;
    void StartPoll();
    // Takes the poll thread out for joining; a poll thread stopping itself is parked instead.
    std::jthread ReleasePoll();
    void JoinParked();
    void Poll(std::stop_token stop, std::shared_ptr<THandsetDevice> device);
    void PollStep(THandsetDevice& device);

    std::unique_ptr<THandsetBackend> backend_;
    TClock clock_;
    mutable std::mutex lock_;  // the device, the threads, the segments, the flags below
    std::shared_ptr<THandsetDevice> device_;
    std::jthread poll_;
    TParkedThreads parked_;
    bool watching_ = false;
    bool attached_ = false;
    TSegmentBuffer segments_{};
    std::atomic<THandsetKeyCallback> keyCallback_{nullptr};
    std::atomic<THandsetDeviceCallback> deviceCallback_{nullptr};
    std::atomic<int32_t> hookStatus_{-1};
    std::atomic<bool> hookReportedOn_{true};  // the hook state last reported: on-hook
    int32_t lastCode_ = 255;                  // poll thread only
    std::atomic<int32_t> lastError_{0};

    // An EEPROM answer on its way from the poll thread to the reader waiting for it.
    std::mutex eepromLock_;
    std::condition_variable eepromAnswered_;
    bool eepromWaiting_ = false;
    std::optional<THidReport> eepromAnswer_;
    std::mutex eepromRead_;  // one EEPROM read at a time
};
