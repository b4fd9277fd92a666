// qk_first_window: starts a program and prints the milliseconds from just before its exec to the moment
// its first top-level window is mapped on the X display, then ends it (and whatever it started).
//
//   qk_first_window program [argument ...]
#include <xcb/xcb.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kLimitSeconds = 120;

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Ends the program's process group: the browser engine's helpers go with it.
void End(pid_t child) {
    kill(-child, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            kill(-child, SIGKILL);
            return;
        }
        usleep(100000);
    }
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s program [argument ...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "qk_first_window: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);
    // The mask is in place before the program starts.
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));

    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    setpgid(child, child);
    alarm(kLimitSeconds);
    double mapped = -1;
    while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
        const bool map = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        if (map) {
            const auto* notify = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (notify->event == root && !notify->override_redirect) mapped = NowMs();
        }
        free(event);
        if (mapped >= 0) break;
    }
    End(child);
    xcb_disconnect(x);
    if (mapped < 0) {
        std::fprintf(stderr, "qk_first_window: no window was mapped\n");
        return 1;
    }
    std::printf("%.1f\n", mapped - start);
    return 0;
}
