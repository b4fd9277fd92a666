#pragma once

#include <cstdint>

// CRC-16/ARC (reflected polynomial 0xA001, start 0): one byte into a running value.
uint16_t Crc16ArcUpdate(uint16_t crc, uint8_t byte);
