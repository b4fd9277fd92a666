#pragma once

#include <string>

class TSimLineBackend;

// Loads a simulated box's behaviour from a text file, one step a line ("#" starts a comment):
//   boxes <n>                         lines 0 .. n-1 have a box
//   <after-ms> <line> ring <reads>    the line rings for that many status reads
//   <after-ms> <line> cid <digits>    caller-ID data with the number
//   <after-ms> <line> cidt <digits>   caller-ID data that starts with eight date and time digits
//   <after-ms> <line> keys <keys>     DTMF keys (0-9 * #), one status read each
//   <after-ms> <line> fail <reads>    failed status reads
// after-ms counts from the step before (the first step from the load). False, with the reason in error,
// when the file cannot be read or a line is malformed; the steps before it stay scheduled.
bool LoadSimScript(const std::string& path, TSimLineBackend& box, std::string& error);
