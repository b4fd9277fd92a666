#pragma once

#include <cstdint>

#include "kavrin/LineBackend.h"

// The box's vendor requests, one builder per call that sends one.

constexpr uint8_t kRequestDtmf = 0x0D;
constexpr uint8_t kRequestQuery = 0x0E;
constexpr uint8_t kRequestConfigure = 0x0F;
constexpr uint8_t kRequestPort = 0x10;

constexpr int kDtmfToneEnd = 0x1F;

TVendorRequest ExPortRequest(int32_t value);
TVendorRequest HookupRequest(bool offHook);
TVendorRequest DtmfRequest(int32_t key);
TVendorRequest ModeRequest(int32_t mode);
TVendorRequest FskRequest(int32_t a, int32_t b, int32_t c);
// The port request that carries the line's configuration byte (shield bit included).
TVendorRequest ShieldRequest(uint8_t configuration);
TVendorRequest QueryRequest(uint32_t argument);
TVendorRequest ConfigRequest(int32_t request, int32_t value);
