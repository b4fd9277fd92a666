#pragma once

/* The line library interface shared by Kavrin, Solvek and Varnel: plain C entries exported by name.
   Results are 1 (done) or 0 (not done) unless said otherwise. A line event code carries the line number in
   bits 0-7 and the event in bits 8-15. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Events of a line event code. 1 to 12 are DTMF keys (10 = "0", 11 = "*", 12 = "#"). */
enum { kLineEventNumber = 0x00, kLineEventDeviceError = 0xFC, kLineEventRinging = 0xFE };

typedef void (*TLineCallback)(uint32_t code);

typedef int32_t (*TLineV)(void);
/* Kavrin answers the raw-key flag, Solvek the callback it stored. */
typedef intptr_t (*TLineSetup)(TLineCallback callback, int32_t rawKeys);
typedef int32_t (*TLineBegin)(int32_t line, int32_t mode);
typedef int32_t (*TLineEnd)(int32_t line);
typedef const char* (*TLineGetNumber)(int32_t line);
typedef int32_t (*TLineGetTimer)(int32_t line);
typedef int32_t (*TLineSetupFsk)(int32_t line, int32_t a, int32_t b, int32_t c);
typedef int32_t (*TLineDial)(int32_t line, const char* text);
typedef int32_t (*TLineHookup)(int32_t line, int32_t offHook);
typedef int32_t (*TLineShield)(int32_t line, int32_t on);
typedef int32_t (*TLineCheck)(int32_t line, uint32_t argument);
typedef int32_t (*TLineGetData)(int32_t line, uint8_t* report);
typedef int32_t (*TLineSetConfig)(int32_t line, int32_t request, int32_t value);
typedef int32_t (*TLineCheckState)(int32_t line);

#ifdef __cplusplus
}
#endif
