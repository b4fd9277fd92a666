/*
 * Lays a request out as a USB setup packet, 16-bit fields low byte first: Value 0x05FA is sent as
 * FA 05.
 */
#include "kavrin/LineBackend.h"

std::array<uint8_t, 8> SetupPacket(const TVendorRequest& request) {
    constexpr uint8_t kHostToDevice = 0x00, kVendor = 0x40, kEndpoint = 0x02;
    // The type bits combine to 0x42; the last two bytes are a zero data length.
    return {static_cast<uint8_t>(kHostToDevice | kVendor | kEndpoint),
            request.Code,
            static_cast<uint8_t>(request.Value & 0xFF),
            static_cast<uint8_t>(request.Value >> 8),
            static_cast<uint8_t>(request.Index & 0xFF),
            static_cast<uint8_t>(request.Index >> 8),
            0,
            0};
}
