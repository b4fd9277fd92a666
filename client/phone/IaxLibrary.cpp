/*
 * Answers whether a given entry name is on the fixed list of those the phone must have.
 */
#include "phone/IaxLibrary.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// What sign-in, calls and sign-out call; the phone checks for the others before it uses them.
const char* const kRequiredEntries[] = {
    "iaxc_initialize",
    "iaxc_audio_devices_get",
    "iaxc_audio_devices_set",
    "iaxc_set_silence_threshold",
    "iaxc_set_audio_output",
    "iaxc_mic_boost_set",
    "iaxc_set_formats",
    "iaxc_start_processing_thread",
    "iaxc_set_event_callback",
    "iaxc_register",
    "iaxc_unregister",
    "iaxc_stop_processing_thread",
    "iaxc_shutdown",
    "iaxc_call",
    "iaxc_dump_call",
    "iaxc_answer_call",
    "iaxc_blind_transfer_call",
    "iaxc_selected_call",
};

}  // namespace

// Compares characters, not pointers, so a name stringized by the entry macro matches: "iaxc_call"
// gives true, "iaxc_send_dtmf" false. The name must not be null, because strcmp reads it.
bool TIaxEntries::IsRequired(const char* name) {
    return std::any_of(std::begin(kRequiredEntries), std::end(kRequiredEntries),
                       [name](const char* required) { return std::strcmp(required, name) == 0; });
}
