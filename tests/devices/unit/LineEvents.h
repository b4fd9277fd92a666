#pragma once

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// The codes a line library handed to its callback, in order, with the threads they came on.
namespace LineEvents {

void Callback(uint32_t code);
void Clear();
std::vector<uint32_t> Codes();
std::vector<uint32_t> CodesOfLine(int line);
// Waits until the codes satisfy the test; false when they did not within a generous guard time.
bool WaitFor(const std::function<bool(const std::vector<uint32_t>&)>& done);
bool WaitForCount(int line, size_t count);
bool CameOn(std::thread::id thread);

inline uint32_t Code(int line, int event) {
    return static_cast<uint32_t>(event << 8 | line);
}

}  // namespace LineEvents
