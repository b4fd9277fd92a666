#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "tessaly/HandsetBackend.h"

// A handset in the process, for tests: present or not, input reports handed to the library's reads in
// order, the output reports it wrote, and arrivals and removals made on the caller's thread.
class TSimHandsetBackend : public THandsetBackend {
public:
    static constexpr const char* kNode = "sim-handset";

    TSimHandsetBackend(size_t inputLength = 18, size_t outputLength = 34);

    // Plugs the handset in or pulls it out, and tells the watcher as the system would.
    void Plug(bool present);
    // Queues input reports; an empty report stands for a read that finds nothing.
    void Input(const THidReport& report);
    static THidReport KeyReport(uint8_t key, bool offHook);
    std::vector<THidReport> Outputs();
    // Answers each EEPROM read request with these 256 bytes (address a gives bytes a to a + 15).
    void SetEeprom(const std::vector<uint8_t>& bytes);
    // True when every queued input report has been read.
    bool Drained();
    // Appends each output report from now on to the file as a line of hex bytes ("00 01 ff 11 ...").
    void LogOutputsTo(const std::string& path);

    std::unique_ptr<THandsetDevice> Find(uint16_t vendor, uint16_t product) override;
    void Watch(TChange changed) override;
    void Unwatch() override;

private:
    class TDevice;
    int Read(THidReport& report, int timeoutMs);
    bool Write(const THidReport& report);

    const size_t inputLength_, outputLength_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool present_ = true;
    std::deque<THidReport> inputs_;
    std::vector<THidReport> outputs_;
    std::vector<uint8_t> eeprom_;
    std::string outputLog_;
    TChange watcher_;
};
