#pragma once

/* The vendor handset library's one entry, as the adapter calls it: a command and five pointer-sized
   arguments, an integer result; C calling convention. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    kYearLinkOpen = 0, /* p1 event callback, p5 address of a 32-bit value the library may fill; 1 = opened */
    kYearLinkIdle = 0x1001, /* ringer off */
    kYearLinkRing = 0x1003, /* p1 caller's number, p2 its length in bytes */
    kYearLinkClose = 0xFFFF
};

/* Events: 8 handset lifted, 9 put down, 11 a key with its key byte. */
enum { kYearLinkLifted = 8, kYearLinkPutDown = 9, kYearLinkKey = 11 };

typedef void (*TYearLinkCallback)(int32_t event, uint8_t key);
typedef int32_t (*TYearLinkDeviceIoControl)(int32_t command, intptr_t p1, intptr_t p2, intptr_t p3,
                                            intptr_t p4, intptr_t p5);

#ifdef __cplusplus
}
#endif
