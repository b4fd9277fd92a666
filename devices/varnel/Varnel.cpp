// The outside line library in its smallest form: it has no lines and every entry answers 0, so the line
// multiplexer loads and serves the box's lines alone. A site with lines of its own puts its library here.

#include "LineLibrary.h"

extern "C" {

int32_t V() {
    return 0;
}
intptr_t Setup_Tel(TLineCallback, int32_t) {
    return 0;
}
int32_t Begin_Tel(int32_t, int32_t) {
    return 0;
}
int32_t End_Tel(int32_t) {
    return 0;
}
const char* GetNumber_Tel(int32_t) {
    return nullptr;
}
int32_t GetTimer_Tel(int32_t) {
    return 0;
}

}  // extern "C"
