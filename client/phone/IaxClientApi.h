/*
 * Describes the binary boundary to a library that is loaded at run time: constants, plain C
 * records, callback types and a list of entry signatures. An event reaches the callback as one
 * iaxc_event whose type tells which member of its union holds the payload. The entry list is
 * expanded with a macro of three parameters (name, result, parameter list), so whatever a user
 * generates from it, pointers or lookups, stays in step. No linker checks any of this, so field
 * order, field types, array sizes and signatures have to match the library exactly.
 */
#pragma once

// The IAX2 client library as the phone uses it: the event records it hands to its callback and the
// signatures of the entries the phone binds by name. The library is the site's own build for Linux
// ("libiaxclient.so", C calling convention); nothing here is linked against it.

#include <cstddef>

extern "C" {

// The fixed underlying type makes these plain ints that compare directly with the int fields
// below, and lets the buffer size serve as an array bound. The groups reuse numbers: 1 is both a
// text event and an input device, so a value means something only together with the field it came
// from.
enum : int {
    kIaxcEventBufSize = 256,

    kIaxcEventText = 1,
    kIaxcEventLevels = 2,
    kIaxcEventState = 3,
    kIaxcEventNetStats = 4,
    kIaxcEventUrl = 5,
    kIaxcEventRegistration = 7,

    // Apart from Free these are single bits, so one state can carry several: 0x12 is Active and
    // Complete together. Test them with a mask; Free is 0, which no mask finds, so it has to be
    // compared for equality.
    kIaxcCallStateFree = 0,
    kIaxcCallStateActive = 0x02,
    kIaxcCallStateOutgoing = 0x04,
    kIaxcCallStateRinging = 0x08,
    kIaxcCallStateComplete = 0x10,

    // Replies are separate codes, not bits, and have no useful order; compare them for equality.
    kIaxcRegistrationReplyAck = 18,
    kIaxcRegistrationReplyReject = 30,
    kIaxcRegistrationReplyTimeout = 6,

    // Bits that combine in a device's capabilities: 1 + 2 + 8 = 11 is a device that records and
    // plays and is the default input.
    kIaxcAudioDevInput = 1,
    kIaxcAudioDevOutput = 2,
    kIaxcAudioDevRing = 4,
    kIaxcAudioDevDefaultInput = 8,
    kIaxcAudioDevDefaultOutput = 16,
    kIaxcAudioDevDefaultRing = 32,

    // Codec bits for iaxc_set_formats, where the allowed argument is a mask: 0x02 | 0x04 | 0x08 =
    // 0x0E admits GSM, u-law and A-law.
    kIaxcFormatGsm = 0x02,
    kIaxcFormatUlaw = 0x04,
    kIaxcFormatAlaw = 0x08,
    kIaxcFormatIlbc = 0x400,
};

// Payload of kIaxcEventLevels. It carries no call number, as the levels belong to the sound
// devices and not to one call.
struct iaxc_ev_levels {
    float input;
    float output;
};

// The text is stored in the record itself, so a terminated string has at most 255 bytes and has to
// be copied out if it is needed after the event is gone.
struct iaxc_ev_text {
    int type;
    int callNo;
    char message[kIaxcEventBufSize];
};

// The largest payload: three ints and four buffers, 12 + 4 * 256 = 1036 bytes with 4-byte ints. It
// therefore sets the size of the union and of every event passed by value.
struct iaxc_ev_call_state {
    int callNo;
    int state;
    int format;
    char remote[kIaxcEventBufSize];
    char remote_name[kIaxcEventBufSize];
    char local[kIaxcEventBufSize];
    char local_context[kIaxcEventBufSize];
};

// One direction's figures. The same layout is used inside the event and as the output of
// iaxc_get_netstats, so a change here touches both.
struct iaxc_netstat {
    int jitter;
    int losspct;
    int losscnt;
    int packets;
    int delay;
    int dropped;
    int ooo;
};

// Holds the round trip once for the call and the other figures twice, as seen at this end and at
// the far end.
struct iaxc_ev_netstats {
    int callNo;
    int rtt;
    iaxc_netstat local;
    iaxc_netstat remote;
};

// Here callNo comes before type, the reverse of iaxc_ev_text; the order is part of the binary
// layout.
struct iaxc_ev_url {
    int callNo;
    int type;
    char url[kIaxcEventBufSize];
};

// The outcome is in reply, one of the kIaxcRegistrationReply values; id tells which registration
// it concerns.
struct iaxc_ev_registration {
    int id;
    int reply;
    int msgcount;
};

// Read only the union member that type names; the others overlay the same bytes. The callback
// takes the record by value, so a handler works on its own copy.
struct iaxc_event {
    iaxc_event* next;
    int type;
    union {
        iaxc_ev_levels levels;
        iaxc_ev_text text;
        iaxc_ev_call_state call;
        iaxc_ev_netstats netstats;
        iaxc_ev_url url;
        iaxc_ev_registration reg;
    } ev;
};

// The name is a pointer and not a buffer, so copying the record does not copy the text.
struct iaxc_audio_device {
    const char* name;
    long capabilities;
    int devID;
};

// Samples are 16-bit. The entry iaxc_play_sound takes the record by non-const pointer, and
// iaxc_stop_sound refers to a sound by its id alone.
struct iaxc_sound {
    short* data;
    long len;
    int malloced;
    int channel;
    int repeat;
    long pos;
    int id;
    iaxc_sound* next;
};

// Only pointers to it are used below, so this declaration spares including the socket headers. The
// unsigned lengths in the two signatures correspond to socklen_t on Linux.
struct sockaddr;

using iaxc_event_callback_t = int (*)(iaxc_event event);
using iaxc_sendto_t = int (*)(int socket, const void* data, std::size_t length, int flags, const sockaddr* to,
                              unsigned toLength);
using iaxc_recvfrom_t = int (*)(int socket, void* data, std::size_t length, int flags, sockaddr* from,
                                unsigned* fromLength);

}  // extern "C"

// X-macro of the 49 entries: name, result, parameters. The phone binds them in this order and the test
// library exports exactly these.
#define QK_IAXC_ENTRIES(X)                                                                       \
    X(iaxc_set_event_callback, void, (iaxc_event_callback_t func))                               \
    X(iaxc_set_event_callpost, int, (void* handle, int id))                                      \
    X(iaxc_free_event, void, (iaxc_event * event))                                               \
    X(iaxc_get_event_levels, iaxc_ev_levels*, (iaxc_event * event))                              \
    X(iaxc_get_event_text, iaxc_ev_text*, (iaxc_event * event))                                  \
    X(iaxc_get_event_state, iaxc_ev_call_state*, (iaxc_event * event))                           \
    X(iaxc_initialize, int, (int audioType, int calls))                                          \
    X(iaxc_shutdown, void, ())                                                                   \
    X(iaxc_set_formats, void, (int preferred, int allowed))                                      \
    X(iaxc_set_min_outgoing_framesize, void, (int samples))                                      \
    X(iaxc_set_callerid, void, (const char* name, const char* number))                           \
    X(iaxc_start_processing_thread, int, ())                                                     \
    X(iaxc_stop_processing_thread, int, ())                                                      \
    X(iaxc_call, int, (const char* number))                                                      \
    X(iaxc_unregister, int, (int id))                                                            \
    X(iaxc_register, int, (const char* user, const char* password, const char* host))            \
    X(iaxc_answer_call, void, (int callNo))                                                      \
    X(iaxc_blind_transfer_call, void, (int callNo, const char* number))                          \
    X(iaxc_dump_all_calls, void, ())                                                             \
    X(iaxc_dump_call, void, ())                                                                  \
    X(iaxc_reject_call, void, ())                                                                \
    X(iaxc_reject_call_number, void, (int callNo))                                               \
    X(iaxc_send_dtmf, void, (char digit))                                                        \
    X(iaxc_send_text, void, (const char* text))                                                  \
    X(iaxc_send_url, void, (const char* url, int link))                                          \
    X(iaxc_millisleep, void, (long ms))                                                          \
    X(iaxc_set_silence_threshold, void, (double threshold))                                      \
    X(iaxc_set_audio_output, void, (int mode))                                                   \
    X(iaxc_select_call, int, (int callNo))                                                       \
    X(iaxc_first_free_call, int, ())                                                             \
    X(iaxc_selected_call, int, ())                                                               \
    X(iaxc_quelch, int, (int callNo, int musicOnHold))                                           \
    X(iaxc_unquelch, int, (int callNo))                                                          \
    X(iaxc_mic_boost_get, int, ())                                                               \
    X(iaxc_mic_boost_set, int, (int enable))                                                     \
    X(iaxc_version, char*, (char* version))                                                      \
    X(iaxc_set_networking, void, (iaxc_sendto_t sendTo, iaxc_recvfrom_t receiveFrom))            \
    X(iaxc_get_netstats, int, (int callNo, int* rtt, iaxc_netstat* local, iaxc_netstat* remote)) \
    X(iaxc_audio_devices_get, int,                                                               \
      (iaxc_audio_device * *devices, int* count, int* input, int* output, int* ring))            \
    X(iaxc_audio_devices_set, int, (int input, int output, int ring))                            \
    X(iaxc_input_level_get, double, ())                                                          \
    X(iaxc_output_level_get, double, ())                                                         \
    X(iaxc_input_level_set, int, (double level))                                                 \
    X(iaxc_output_level_set, int, (double level))                                                \
    X(iaxc_play_sound, int, (iaxc_sound * sound, int ring))                                      \
    X(iaxc_stop_sound, int, (int id))                                                            \
    X(iaxc_get_filters, int, ())                                                                 \
    X(iaxc_set_filters, void, (int filters))                                                     \
    X(iaxc_set_speex_settings, void,                                                             \
      (int decodeEnhance, float quality, int bitrate, int vbr, int abr, int complexity))
