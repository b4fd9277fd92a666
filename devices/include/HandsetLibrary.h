#pragma once

/* The handset library interface: plain C entries exported by name. Results are 0 (done) or -1 (not done,
   with a code for USBPhone_GetLastError) unless said otherwise. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { kHandsetErrorEepromRange = 1, kHandsetErrorNotSupported = 2, kHandsetErrorNoHandset = 4 };

/* Key codes: 0-9 the digits, 20 "*", 21 "#", 30 40 50 60 100 110 the function keys, 70 on-hook, 80
   off-hook. */
typedef void (*THandsetKeyCallback)(int32_t code);
/* (1, 0) when the handset arrives, (0, 0) when it is removed. */
typedef void (*THandsetDeviceCallback)(int32_t attached, int32_t reserved);

typedef int32_t (*THandsetOpen)(void* window);
typedef int32_t (*THandsetBind)(THandsetKeyCallback keyCallback, THandsetDeviceCallback deviceCallback);
typedef int32_t (*THandsetSwitch)(int32_t on);
typedef int32_t (*THandsetDisplayLcd)(int32_t operation, int32_t flag, int32_t count, const char* text,
                                      int32_t showTime);
typedef int32_t (*THandsetCall)(void);
typedef int32_t (*THandsetWriteEeprom)(int32_t address, int32_t length, const uint8_t* data);
typedef int32_t (*THandsetReadEeprom)(int32_t address, int32_t length, uint8_t* buffer);
typedef int32_t (*THandsetCapacity)(int32_t item);

#ifdef __cplusplus
}
#endif
