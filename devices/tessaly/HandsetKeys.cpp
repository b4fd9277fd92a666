/*
 * Translates an input report's key byte through a fixed table with no state; the bytes follow no
 * numeric order (21 gives 0, 4 gives 1), so each pair has its own case.
 */
#include "tessaly/HandsetKeys.h"

int32_t HandsetKeyCode(uint8_t keyByte) {
    switch (keyByte) {
        case 21:
            return 0;
        case 4:
            return 1;
        case 3:
            return 2;
        case 2:
            return 3;
        case 10:
            return 4;
        case 9:
            return 5;
        case 8:
            return 6;
        case 16:
            return 7;
        case 15:
            return 8;
        case 14:
            return 9;
        case 22:
            return 20;
        case 20:
            return 21;
        case 1:
            return 30;
        case 13:
            return 40;
        case 7:
            return 50;
        case 19:
            return 60;
        case 11:
            return 100;
        case 5:
            return 110;
        default:
            // Bytes such as 0, 6 and 12 end here; 255 is no other case's result.
            return kHandsetNoKey;
    }
}
