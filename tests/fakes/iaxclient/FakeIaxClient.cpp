// A stand-in for the site's IAX2 client library. It exports the library's entries, writes down each call
// with its arguments, and hands the registered callback the events a test asks for, from a processing
// thread of its own, like the real library. Tests drive it through the FakeIax_ functions.
//
// Built with FAKE_IAXC_ONLY_REQUIRED it exports only the entries the phone cannot work without; built with
// FAKE_IAXC_WITHOUT_CALL it lacks iaxc_call. With FAKE_IAX_ACCEPT=1 in the environment every registration is
// accepted at once.

#include "phone/IaxClientApi.h"

#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Records calls and plays events back through one shared Fake object, whose mutex guards all of
// its state. Each entry first logs itself through Record, then returns a fixed value, a result set
// by the test, or stored state. Events travel from the FakeIax_Raise functions or iaxc_register
// through Raise into a queue, and Work takes them out on the worker thread and passes them to the
// callback. Events are accepted only between iaxc_start_processing_thread and the stop, so a test
// must start the thread before raising any. FakeIax_Reset returns the shared state to its starting
// values between tests.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
// An entry left out of a variant is still compiled, with hidden visibility, so the library lacks it.
#ifdef FAKE_IAXC_ONLY_REQUIRED
#define FAKE_OPTIONAL extern "C"
#else
#define FAKE_OPTIONAL FAKE_EXPORT
#endif
#ifdef FAKE_IAXC_WITHOUT_CALL
// Plain extern "C" sets no visibility itself, so the entry stays out of the library's exports only
// if the build makes hidden the default.
#define FAKE_CALL_EXPORT extern "C"
#else
#define FAKE_CALL_EXPORT FAKE_EXPORT
#endif

namespace {

struct Device {
    std::string Name;
    long Capabilities;
    int Id;
};

// The helpers below lock the mutex themselves and it is not recursive, so code that already holds
// it must not call Record, Misuse, Result, Raise or StopWorker.
struct Fake {
    std::mutex mutex;
    // Shared by the worker waiting for events and by tests waiting for deliveries, hence
    // notify_all: notify_one could wake the wrong waiter.
    std::condition_variable changed;
    std::vector<std::string> calls;
    // Backs the pointer FakeIax_Calls returns, so the text outlives that call.
    std::string callsText;
    std::vector<Device> devices;
    // Backs the array iaxc_audio_devices_get hands out; its entries borrow their names from
    // devices.
    std::vector<iaxc_audio_device> deviceArray;
    // Return values set by a test, keyed by entry name; an entry without one uses its own default.
    std::map<std::string, int> results;
    std::deque<iaxc_event> queue;
    iaxc_event_callback_t callback = nullptr;
    std::thread worker;
    // Kept beside worker because StopWorker moves the thread object out. It is not cleared on a
    // stop, so it means something only while running is true.
    std::thread::id workerId;
    bool running = false;
    // True only while StopWorker waits for the worker to leave its loop.
    bool stopping = false;
    bool initialized = false;
    // Counts events taken through Work since the last reset, including those that found no
    // callback registered.
    int delivered = 0;
    int misuse = 0;
    std::string misuseText;
    double inputLevel = 0.5;
    double outputLevel = 0.5;
};

Fake& TheFake() {
    static Fake* fake = new Fake;  // never destroyed: the worker may outlive static destruction
    return *fake;
}

// Formats before taking the lock; a line longer than 1023 characters is cut to fit the buffer.
void Record(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Fake& f = TheFake();
    std::lock_guard lock(f.mutex);
    f.calls.emplace_back(line);
}

void Misuse(const char* what) {
    Fake& f = TheFake();
    std::lock_guard lock(f.mutex);
    ++f.misuse;
    f.misuseText += what;
    f.misuseText += '\n';
}

// Looks the entry up by its exact name and falls back to the caller's default, so a stored 0 still
// counts as a set result.
int Result(const char* entry, int otherwise) {
    Fake& f = TheFake();
    std::lock_guard lock(f.mutex);
    auto it = f.results.find(entry);
    return it == f.results.end() ? otherwise : it->second;
}

void Work() {
    Fake& f = TheFake();
    std::unique_lock lock(f.mutex);
    for (;;) {
        // The predicate is checked before sleeping, so an event queued before the thread got here
        // is not missed.
        f.changed.wait(lock, [&] { return f.stopping || !f.queue.empty(); });
        // Stopping wins over waiting events: whatever is still queued is left for StopWorker to
        // discard.
        if (f.stopping) return;
        iaxc_event event = f.queue.front();
        f.queue.pop_front();
        // The callback is copied under the lock and called without it, because it may call library
        // entries, which lock the same mutex in Record. Clearing the callback therefore does not
        // wait for a call already under way.
        iaxc_event_callback_t callback = f.callback;
        lock.unlock();
        if (callback) callback(event);
        lock.lock();
        // Counted only after the callback has returned, so a test that sees the count can rely on
        // the callback's effects being complete.
        ++f.delivered;
        f.changed.notify_all();
    }
}

// Does nothing when no worker runs. Otherwise it ends the loop, waits for a callback in progress
// to return and drops the undelivered events.
void StopWorker() {
    Fake& f = TheFake();
    std::thread worker;
    {
        std::lock_guard lock(f.mutex);
        if (!f.running) return;
        f.stopping = true;
        // Cleared together with taking the thread object, so Raise refuses new events from here on
        // and a second caller returns early instead of joining again.
        f.running = false;
        worker = std::move(f.worker);
    }
    f.changed.notify_all();
    // Joined without the lock, since the worker has to take the mutex again after its callback
    // before it can see stopping.
    worker.join();
    std::lock_guard lock(f.mutex);
    // Lowered only after the join; any earlier and the worker could miss it and go back to
    // waiting.
    f.stopping = false;
    f.queue.clear();
}

int Raise(const iaxc_event& event) {
    Fake& f = TheFake();
    std::lock_guard lock(f.mutex);
    if (!f.running) return -1;
    f.queue.push_back(event);
    f.changed.notify_all();
    return 0;
}

void CopyText(char* to, const char* from) {
    // A null text becomes an empty one, and strncpy fills the rest of the field with zeros.
    std::strncpy(to, from ? from : "", kIaxcEventBufSize);
}

}  // namespace

// ---- The library's entries ----

FAKE_EXPORT void iaxc_set_event_callback(iaxc_event_callback_t func) {
    Record("iaxc_set_event_callback(%s)", func ? "callback" : "null");
    Fake& f = TheFake();
    std::lock_guard lock(f.mutex);
    f.callback = func;
}
FAKE_OPTIONAL int iaxc_set_event_callpost(void*, int id) {
    Record("iaxc_set_event_callpost(%d)", id);
    return 0;
}
FAKE_OPTIONAL void iaxc_free_event(iaxc_event*) {
    Record("iaxc_free_event");
}
FAKE_OPTIONAL iaxc_ev_levels* iaxc_get_event_levels(iaxc_event* event) {
    Record("iaxc_get_event_levels");
    // Points into the caller's own event and does not check its type, so the caller must know
    // which payload the event carries.
    return event ? &event->ev.levels : nullptr;
}
FAKE_OPTIONAL iaxc_ev_text* iaxc_get_event_text(iaxc_event* event) {
    Record("iaxc_get_event_text");
    return event ? &event->ev.text : nullptr;
}
FAKE_OPTIONAL iaxc_ev_call_state* iaxc_get_event_state(iaxc_event* event) {
    Record("iaxc_get_event_state");
    return event ? &event->ev.call : nullptr;
}
FAKE_EXPORT int iaxc_initialize(int audioType, int calls) {
    Record("iaxc_initialize(%d, %d)", audioType, calls);
    Fake& f = TheFake();
    {
        std::lock_guard lock(f.mutex);
        if (f.initialized) {
            // Written out here rather than through Misuse, which would lock the mutex this block
            // already holds.
            ++f.misuse;
            f.misuseText += "initialised twice\n";
            return -1;
        }
    }
    const int result = Result("iaxc_initialize", 0);
    std::lock_guard lock(f.mutex);
    // Only a result of 0 counts as initialised. After a test sets -1, the call returns -1 and may
    // be repeated without being noted as misuse.
    if (result == 0) f.initialized = true;
    return result;
}
FAKE_EXPORT void iaxc_shutdown() {
    Record("iaxc_shutdown()");
    Fake& f = TheFake();
    bool running = false;
    {
        std::lock_guard lock(f.mutex);
        // Read under the lock but acted on after it is released, because Misuse and StopWorker
        // lock for themselves.
        running = f.running;
        if (!f.initialized) {
            ++f.misuse;
            f.misuseText += "shut down while not initialised\n";
        }
        f.initialized = false;
        f.callback = nullptr;
    }
    if (running) Misuse("shut down with the processing thread running");
    StopWorker();
}
FAKE_EXPORT void iaxc_set_formats(int preferred, int allowed) {
    Record("iaxc_set_formats(0x%x, 0x%x)", preferred, allowed);
}
FAKE_OPTIONAL void iaxc_set_min_outgoing_framesize(int samples) {
    Record("iaxc_set_min_outgoing_framesize(%d)", samples);
}
FAKE_OPTIONAL void iaxc_set_callerid(const char* name, const char* number) {
    Record("iaxc_set_callerid(%s, %s)", name, number);
}
FAKE_EXPORT int iaxc_start_processing_thread() {
    Record("iaxc_start_processing_thread()");
    const int result = Result("iaxc_start_processing_thread", 0);
    // A failure set by the test starts no thread, so events raised afterwards are refused with -1.
    if (result != 0) return result;
    Fake& f = TheFake();
    std::lock_guard lock(f.mutex);
    if (f.running) return 0;
    f.running = true;
    // The new thread blocks on the mutex held here until workerId is stored, so a callback that
    // tries to stop the thread is always recognised.
    f.worker = std::thread(Work);
    f.workerId = f.worker.get_id();
    return 0;
}
FAKE_EXPORT int iaxc_stop_processing_thread() {
    Record("iaxc_stop_processing_thread()");
    Fake& f = TheFake();
    {
        std::lock_guard lock(f.mutex);
        // A thread cannot join itself, so a stop from inside the callback is noted and refused,
        // and the worker keeps running. Testing running as well keeps an old id from matching
        // after a stop.
        if (std::this_thread::get_id() == f.workerId && f.running) {
            ++f.misuse;
            f.misuseText += "processing thread stopped from inside its callback\n";
            return -1;
        }
    }
    StopWorker();
    return 0;
}
FAKE_CALL_EXPORT int iaxc_call(const char* number) {
    Record("iaxc_call(%s)", number);
    return 0;
}
FAKE_EXPORT int iaxc_unregister(int id) {
    Record("iaxc_unregister(%d)", id);
    return 0;
}
FAKE_EXPORT int iaxc_register(const char* user, const char* password, const char* host) {
    Record("iaxc_register(%s, %s, %s)", user, password, host);
    const int id = Result("iaxc_register", 1);
    // For trying the program by hand: the server accepts at once.
    if (const char* accept = std::getenv("FAKE_IAX_ACCEPT"); accept && *accept == '1') {
        iaxc_event event{};
        event.type = kIaxcEventRegistration;
        event.ev.reg.id = id;
        event.ev.reg.reply = kIaxcRegistrationReplyAck;
        // Queued before this function returns, so the callback may see the acceptance before the
        // caller has the id. Without a running processing thread the event is dropped and the id
        // is still returned.
        Raise(event);
    }
    return id;
}
FAKE_EXPORT void iaxc_answer_call(int callNo) {
    Record("iaxc_answer_call(%d)", callNo);
}
FAKE_EXPORT void iaxc_blind_transfer_call(int callNo, const char* number) {
    Record("iaxc_blind_transfer_call(%d, %s)", callNo, number);
}
FAKE_OPTIONAL void iaxc_dump_all_calls() {
    Record("iaxc_dump_all_calls()");
}
FAKE_EXPORT void iaxc_dump_call() {
    Record("iaxc_dump_call()");
}
FAKE_OPTIONAL void iaxc_reject_call() {
    Record("iaxc_reject_call()");
}
FAKE_OPTIONAL void iaxc_reject_call_number(int callNo) {
    Record("iaxc_reject_call_number(%d)", callNo);
}
FAKE_OPTIONAL void iaxc_send_dtmf(char digit) {
    Record("iaxc_send_dtmf(%c)", digit);
}
FAKE_OPTIONAL void iaxc_send_text(const char* text) {
    Record("iaxc_send_text(%s)", text);
}
FAKE_OPTIONAL void iaxc_send_url(const char* url, int link) {
    Record("iaxc_send_url(%s, %d)", url, link);
}
// Returns at once without sleeping, so tests are not slowed down.
FAKE_OPTIONAL void iaxc_millisleep(long ms) {
    Record("iaxc_millisleep(%ld)", ms);
}
FAKE_EXPORT void iaxc_set_silence_threshold(double threshold) {
    Record("iaxc_set_silence_threshold(%.1f)", threshold);
}
FAKE_EXPORT void iaxc_set_audio_output(int mode) {
    Record("iaxc_set_audio_output(%d)", mode);
}
FAKE_OPTIONAL int iaxc_select_call(int callNo) {
    Record("iaxc_select_call(%d)", callNo);
    return 0;
}
FAKE_OPTIONAL int iaxc_first_free_call() {
    Record("iaxc_first_free_call()");
    return 0;
}
FAKE_EXPORT int iaxc_selected_call() {
    Record("iaxc_selected_call()");
    return Result("iaxc_selected_call", 0);
}
FAKE_OPTIONAL int iaxc_quelch(int callNo, int musicOnHold) {
    Record("iaxc_quelch(%d, %d)", callNo, musicOnHold);
    return 0;
}
FAKE_OPTIONAL int iaxc_unquelch(int callNo) {
    Record("iaxc_unquelch(%d)", callNo);
    return 0;
}
FAKE_OPTIONAL int iaxc_mic_boost_get() {
    Record("iaxc_mic_boost_get()");
    return 0;
}
FAKE_EXPORT int iaxc_mic_boost_set(int enable) {
    Record("iaxc_mic_boost_set(%d)", enable);
    return 0;
}
FAKE_OPTIONAL char* iaxc_version(char* version) {
    Record("iaxc_version");
    // The caller's buffer needs at least 5 bytes: four letters and the terminating NUL.
    if (version) std::strcpy(version, "fake");
    return version;
}
FAKE_OPTIONAL void iaxc_set_networking(iaxc_sendto_t, iaxc_recvfrom_t) {
    Record("iaxc_set_networking");
}
// Reports failure and leaves the output arguments untouched.
FAKE_OPTIONAL int iaxc_get_netstats(int callNo, int*, iaxc_netstat*, iaxc_netstat*) {
    Record("iaxc_get_netstats(%d)", callNo);
    return -1;
}
FAKE_EXPORT int iaxc_audio_devices_get(iaxc_audio_device** devices, int* count, int* input, int* output,
                                       int* ring) {
    Record("iaxc_audio_devices_get()");
    Fake& f = TheFake();
    std::lock_guard lock(f.mutex);
    f.deviceArray.clear();
    // Rebuilt on each call in the order the devices were added. The names are borrowed, so the
    // caller must be done with the array before the next FakeIax_AddDevice, FakeIax_Reset or call
    // of this entry.
    for (const Device& d : f.devices) f.deviceArray.push_back({d.Name.c_str(), d.Capabilities, d.Id});
    *devices = f.deviceArray.data();
    *count = static_cast<int>(f.deviceArray.size());
    *input = *output = *ring = 0;
    return 0;
}
FAKE_EXPORT int iaxc_audio_devices_set(int input, int output, int ring) {
    Record("iaxc_audio_devices_set(%d, %d, %d)", input, output, ring);
    return 0;
}
FAKE_OPTIONAL double iaxc_input_level_get() {
    Record("iaxc_input_level_get()");
    std::lock_guard lock(TheFake().mutex);
    return TheFake().inputLevel;
}
FAKE_OPTIONAL double iaxc_output_level_get() {
    Record("iaxc_output_level_get()");
    std::lock_guard lock(TheFake().mutex);
    return TheFake().outputLevel;
}
FAKE_OPTIONAL int iaxc_input_level_set(double level) {
    Record("iaxc_input_level_set(%.2f)", level);
    std::lock_guard lock(TheFake().mutex);
    // Stored as given, with no range check, and returned by the matching getter; 0.5 applies until
    // the first set.
    TheFake().inputLevel = level;
    return 0;
}
FAKE_OPTIONAL int iaxc_output_level_set(double level) {
    Record("iaxc_output_level_set(%.2f)", level);
    std::lock_guard lock(TheFake().mutex);
    TheFake().outputLevel = level;
    return 0;
}
FAKE_OPTIONAL int iaxc_play_sound(iaxc_sound*, int ring) {
    Record("iaxc_play_sound(%d)", ring);
    return 0;
}
FAKE_OPTIONAL int iaxc_stop_sound(int id) {
    Record("iaxc_stop_sound(%d)", id);
    return 0;
}
FAKE_OPTIONAL int iaxc_get_filters() {
    Record("iaxc_get_filters()");
    return 0;
}
FAKE_OPTIONAL void iaxc_set_filters(int filters) {
    Record("iaxc_set_filters(%d)", filters);
}
FAKE_OPTIONAL void iaxc_set_speex_settings(int decodeEnhance, float quality, int bitrate, int vbr, int abr,
                                           int complexity) {
    Record("iaxc_set_speex_settings(%d, %.1f, %d, %d, %d, %d)", decodeEnhance, quality, bitrate, vbr, abr,
           complexity);
}

// ---- Control for tests ----

// Stops the processing thread and forgets every call, device, result and misuse.
FAKE_EXPORT void FakeIax_Reset() {
    // Must come before the lock: StopWorker takes the mutex itself and waits for a worker that
    // needs it too. It also empties the queue, which is why the queue is not cleared below.
    StopWorker();
    Fake& f = TheFake();
    std::lock_guard lock(f.mutex);
    f.calls.clear();
    f.devices.clear();
    f.results.clear();
    f.callback = nullptr;
    f.initialized = false;
    f.delivered = 0;
    f.misuse = 0;
    f.misuseText.clear();
    f.inputLevel = f.outputLevel = 0.5;
}

// The calls so far, one a line.
FAKE_EXPORT const char* FakeIax_Calls() {
    Fake& f = TheFake();
    std::lock_guard lock(f.mutex);
    f.callsText.clear();
    for (const std::string& call : f.calls) f.callsText += call + "\n";
    // Valid until the next FakeIax_Calls, which rebuilds the text; calls recorded meanwhile do not
    // change it.
    return f.callsText.c_str();
}

FAKE_EXPORT void FakeIax_AddDevice(const char* name, long capabilities, int id) {
    Fake& f = TheFake();
    std::lock_guard lock(f.mutex);
    f.devices.push_back({name, capabilities, id});
}

// What an entry returns from now on (iaxc_initialize, iaxc_start_processing_thread, iaxc_register,
// iaxc_selected_call).
FAKE_EXPORT void FakeIax_SetResult(const char* entry, int result) {
    Fake& f = TheFake();
    std::lock_guard lock(f.mutex);
    // Replaces any earlier value for the entry and stays in force until FakeIax_Reset.
    f.results[entry] = result;
}

// Queue an event for the processing thread; -1 when it is not running (the event is dropped).
FAKE_EXPORT int FakeIax_RaiseText(int textType, int callNo, const char* message) {
    iaxc_event event{};
    event.type = kIaxcEventText;
    event.ev.text.type = textType;
    event.ev.text.callNo = callNo;
    CopyText(event.ev.text.message, message);
    return Raise(event);
}

FAKE_EXPORT int FakeIax_RaiseState(int callNo, int state, const char* remote, const char* remoteName) {
    iaxc_event event{};
    event.type = kIaxcEventState;
    event.ev.call.callNo = callNo;
    event.ev.call.state = state;
    event.ev.call.format = kIaxcFormatGsm;
    CopyText(event.ev.call.remote, remote);
    CopyText(event.ev.call.remote_name, remoteName);
    return Raise(event);
}

FAKE_EXPORT int FakeIax_RaiseRegistration(int id, int reply) {
    iaxc_event event{};
    event.type = kIaxcEventRegistration;
    event.ev.reg.id = id;
    event.ev.reg.reply = reply;
    return Raise(event);
}

// Sends an event with only its type set, for types that have no function of their own here.
FAKE_EXPORT int FakeIax_RaiseOther(int type) {
    iaxc_event event{};
    event.type = type;
    return Raise(event);
}

// Waits until the callback has returned for `count` events in all; 1 when it has, 0 after the time-out.
FAKE_EXPORT int FakeIax_WaitDelivered(int count, int timeoutMs) {
    Fake& f = TheFake();
    std::unique_lock lock(f.mutex);
    // The count runs from the last reset, not from this call: after 3 deliveries, waiting for 2
    // more takes a count of 5. Events dropped by a stop are never counted.
    return f.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return f.delivered >= count; })
               ? 1
               : 0;
}

FAKE_EXPORT int FakeIax_Running() {
    std::lock_guard lock(TheFake().mutex);
    return TheFake().running ? 1 : 0;
}

FAKE_EXPORT int FakeIax_Initialized() {
    std::lock_guard lock(TheFake().mutex);
    return TheFake().initialized ? 1 : 0;
}

// Wrong uses of the library seen so far, one a line (initialising twice, shutting down while the
// processing thread runs, stopping that thread from inside its callback).
FAKE_EXPORT const char* FakeIax_Misuse() {
    std::lock_guard lock(TheFake().mutex);
    // Points at the live text, so read it before another misuse is noted or the fake is reset.
    return TheFake().misuseText.c_str();
}
