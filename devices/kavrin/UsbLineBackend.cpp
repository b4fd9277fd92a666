/*
 * Reaches the boxes through libusb. Open starts the library on first use, lists the matching
 * devices in a fixed order and hands the chosen one to a device object, which claims interface 0
 * and closes the handle when it goes. The backend owns the libusb context, so devices must be
 * destroyed before it.
 */
#include "kavrin/UsbLineBackend.h"

#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

class TUsbLineDevice : public TLineDevice {
public:
    TUsbLineDevice(libusb_device_handle* handle, const TUsbLineBackend::TOptions& options)
        : handle_(handle), options_(options) {
        // Must come before the claim: libusb then detaches a kernel driver when the interface is
        // claimed and attaches it again on release.
        libusb_set_auto_detach_kernel_driver(handle_, 1);
        claimed_ = libusb_claim_interface(handle_, 0) == 0;
    }
    ~TUsbLineDevice() override {
        if (claimed_) libusb_release_interface(handle_, 0);
        libusb_close(handle_);
    }

    bool ReadStatus(TStatusReport& report) override {
        int got = 0;
        const int result =
            libusb_interrupt_transfer(handle_, options_.StatusEndpoint, report.data(),
                                      static_cast<int>(report.size()), &got, options_.TimeoutMs);
        // A timeout or a short transfer counts as a failed read, so true means all bytes of the
        // report were filled.
        return result == 0 && got == static_cast<int>(report.size());
    }

    bool SendRequest(const TVendorRequest& request) override {
        const auto packet = SetupPacket(request);
        // The call returns the number of data bytes moved, so with no data stage 0 is success and
        // errors are negative. The timeout is ten times that of a status read, 500 ms by default.
        return libusb_control_transfer(handle_, packet[0], packet[1], request.Value, request.Index, nullptr,
                                       0, options_.TimeoutMs * 10) == 0;
    }

private:
    libusb_device_handle* handle_;
    const TUsbLineBackend::TOptions options_;
    bool claimed_ = false;
};

bool ParseHex(const char* text, unsigned long max, unsigned long& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    value = std::strtoul(text, &end, 16);
    // The whole text must be a number: "12x" leaves end on the x and fails. An overflow comes back
    // as ULONG_MAX and fails the range check.
    return end && *end == 0 && value <= max;
}

}  // namespace

TUsbLineBackend::TOptions TUsbLineBackend::OptionsFromEnvironment() {
    TOptions options;
    if (const char* id = std::getenv("KAVRIN_USB_ID"); id && std::strlen(id) == 9 && id[4] == ':') {
        unsigned long vendor = 0, product = 0;
        const std::string text(id);
        // Both halves must parse before either is stored, so a malformed id leaves both at 0 and
        // Open finds no box.
        if (ParseHex(text.substr(0, 4).c_str(), 0xFFFF, vendor) &&
            ParseHex(text.substr(5).c_str(), 0xFFFF, product)) {
            options.Vendor = static_cast<uint16_t>(vendor);
            options.Product = static_cast<uint16_t>(product);
        }
    }
    unsigned long endpoint = 0;
    // The direction bit is forced on, so "1" and "81" both mean endpoint 0x81.
    if (ParseHex(std::getenv("KAVRIN_USB_ENDPOINT"), 0xFF, endpoint))
        options.StatusEndpoint = static_cast<uint8_t>(endpoint | LIBUSB_ENDPOINT_IN);
    return options;
}

TUsbLineBackend::TUsbLineBackend(TOptions options) : options_(options) {}

TUsbLineBackend::~TUsbLineBackend() {
    if (context_) libusb_exit(context_);
}

std::unique_ptr<TLineDevice> TUsbLineBackend::Open(int line) {
    if (options_.Vendor == 0 && options_.Product == 0) return nullptr;
    {
        std::lock_guard lock(mutex_);
        // Runs once under the lock, however many threads open lines; a failed start is remembered
        // and not tried again.
        if (!context_ && !initFailed_) initFailed_ = libusb_init(&context_) != 0;
        if (initFailed_) return nullptr;
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context_, &list);
    if (count < 0) return nullptr;
    std::vector<libusb_device*> boxes;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) == 0 &&
            descriptor.idVendor == options_.Vendor && descriptor.idProduct == options_.Product)
            boxes.push_back(list[i]);
    }
    std::sort(boxes.begin(), boxes.end(), [](libusb_device* a, libusb_device* b) {
        return std::pair(libusb_get_bus_number(a), libusb_get_device_address(a)) <
               std::pair(libusb_get_bus_number(b), libusb_get_device_address(b));
    });
    libusb_device_handle* handle = nullptr;
    if (line >= 0 && line < static_cast<int>(boxes.size()) && libusb_open(boxes[line], &handle) != 0)
        handle = nullptr;
    // Drops the list's device references only after the open, since an open handle keeps a
    // reference of its own.
    libusb_free_device_list(list, 1);
    if (!handle) return nullptr;
    return std::make_unique<TUsbLineDevice>(handle, options_);
}

uint32_t TUsbLineBackend::TickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TUsbLineBackend::Pause(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
