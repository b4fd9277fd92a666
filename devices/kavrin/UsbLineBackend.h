#pragma once

#include <cstdint>
#include <mutex>

#include "kavrin/LineBackend.h"

struct libusb_context;

// The box on USB through libusb: line n is the n-th box with the vendor and product id (in bus and
// address order). A vendor request is a control transfer without data; the status read is an 8-byte
// read from the box's interrupt pipe.
class TUsbLineBackend : public TLineBackend {
public:
    struct TOptions {
        uint16_t Vendor = 0;
        uint16_t Product = 0;
        uint8_t StatusEndpoint = 0x81;
        unsigned TimeoutMs = 50;
    };

    // KAVRIN_USB_ID ("vvvv:pppp" in hexadecimal) and KAVRIN_USB_ENDPOINT (the interrupt pipe, default
    // 0x81). Without an id no box is found.
    static TOptions OptionsFromEnvironment();

    explicit TUsbLineBackend(TOptions options);
    ~TUsbLineBackend() override;

    std::unique_ptr<TLineDevice> Open(int line) override;
    uint32_t TickCount() override;
    void Pause(uint32_t ms) override;

private:
    const TOptions options_;
    std::mutex mutex_;
    libusb_context* context_ = nullptr;
    bool initFailed_ = false;
};
