#pragma once

#include <mutex>
#include <thread>

#include "common/ParkedThreads.h"
#include "tessaly/HandsetBackend.h"

// The handset as a hidraw node, found through libudev by the ids of its HID parent; the report lengths
// come from the report descriptor. A udev monitor thread reports hidraw nodes coming and going.
class THidrawHandsetBackend : public THandsetBackend {
public:
    ~THidrawHandsetBackend() override;

    std::unique_ptr<THandsetDevice> Find(uint16_t vendor, uint16_t product) override;
    void Watch(TChange changed) override;
    void Unwatch() override;

private:
    void Monitor(std::stop_token stop, TChange changed);

    std::mutex mutex_;
    std::jthread monitor_;
    TParkedThreads parked_;
};
