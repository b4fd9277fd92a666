/*
 * Packs the callers' arguments into vendor requests. Arguments are cut to the width of their
 * field, not range-checked, and some values carry a complement while others go out plain.
 */
#include "kavrin/LineRequests.h"

namespace {

// A byte and its complement: the box takes the high byte as a check of the low one.
uint16_t WithComplement(uint8_t low) {
    // 0xFA gives 0x05FA.
    return static_cast<uint16_t>(low | ((255 - low) << 8));
}

}  // namespace

TVendorRequest ExPortRequest(int32_t value) {
    return {kRequestPort, WithComplement(static_cast<uint8_t>(value)), 0};
}

TVendorRequest HookupRequest(bool offHook) {
    return ExPortRequest(offHook ? 0xFA : 0xFE);
}

TVendorRequest DtmfRequest(int32_t key) {
    // Bit 7 is set before the complement is made: key 10 becomes 0x8A and is sent as 0x758A.
    return {kRequestDtmf, WithComplement(static_cast<uint8_t>(static_cast<uint8_t>(key) | 0x80)), 0};
}

TVendorRequest ModeRequest(int32_t mode) {
    return {kRequestConfigure, WithComplement(static_cast<uint8_t>(mode & 7)), 0};
}

TVendorRequest FskRequest(int32_t a, int32_t b, int32_t c) {
    // b fills the upper nibble and c the lower: a = 1, b = 2, c = 3 give 0x2301.
    const auto high = static_cast<uint8_t>(static_cast<uint8_t>(b) * 16 + static_cast<uint8_t>(c));
    return {kRequestConfigure, static_cast<uint16_t>(static_cast<uint8_t>(a) | (high << 8)), 0};
}

TVendorRequest ShieldRequest(uint8_t configuration) {
    // Shares the port request's code but carries no complement, and bit 7 is cleared.
    return {kRequestPort, static_cast<uint16_t>(configuration & 0x7F), 0};
}

TVendorRequest QueryRequest(uint32_t argument) {
    return {kRequestQuery, static_cast<uint16_t>(argument & 0xFFFF), static_cast<uint16_t>(argument >> 16)};
}

TVendorRequest ConfigRequest(int32_t request, int32_t value) {
    return {static_cast<uint8_t>(request), static_cast<uint16_t>(value), 0};
}
