// Times one start of a window program on the X server in $DISPLAY, as its
// user sees it, and prints what it measured:
//
//   first_frame_ms  from the start of the process to the first drawing into
//                   its window once that is mapped (X damage on the root
//                   window, so nothing in the program is asked or changed)
//   peak_rss_kb     VmHWM of the process after it has sat idle --settle-ms
//   exit_ms         from the window manager's close request (WM_DELETE_WINDOW,
//                   as the close box sends it) to the end of the process
//
// Usage: kelvanto-bench-frame [--settle-ms N] [--timeout-ms N] -- PROGRAM ARGS...
// Meant for a bare X server without a window manager, where top-level windows
// are children of the root window.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "kelvanto-bench-frame: %s\n", what);
    std::exit(1);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

long statusField(pid_t pid, const char *field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
    bool meets(int rx, int ry, int rw, int rh) const { return rx < x + w && x < rx + rw && ry < y + h && y < ry + rh; }
};

} // namespace

int main(int argc, char *argv[])
{
    int settleMs = 1000;
    int timeoutMs = 30000;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--settle-ms" && first + 1 < argc)
            settleMs = std::atoi(argv[++first]);
        else if (arg == "--timeout-ms" && first + 1 < argc)
            timeoutMs = std::atoi(argv[++first]);
        else if (arg == "--") {
            ++first;
            break;
        } else
            fail("usage: kelvanto-bench-frame [--settle-ms N] [--timeout-ms N] -- PROGRAM ARGS...");
    }
    if (first >= argc)
        fail("no program given");

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        fail("cannot open the display");
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t root = screen->root;

    const xcb_query_extension_reply_t *damageExt = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damageExt || !damageExt->present)
        fail("the X server has no DAMAGE extension");
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    xcb_damage_create(c, damage, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    const xcb_atom_t wmProtocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t wmDelete = atom(c, "WM_DELETE_WINDOW");
    xcb_flush(c);

    const Clock::time_point started = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        fail("cannot fork");
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        execvp(argv[first], argv + first);
        std::_Exit(127);
    }
    const int pidFd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidFd < 0)
        fail("pidfd_open failed");

    auto giveUp = [&](const char *why) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        fail(why);
    };

    // Wait for the map, then for the first drawing inside the mapped window.
    xcb_window_t window = XCB_WINDOW_NONE;
    Rect area;
    double firstFrameMs = -1;
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {pidFd, POLLIN, 0}};
    while (firstFrameMs < 0) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && window == XCB_WINDOW_NONE) {
                auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (!map->override_redirect) {
                    window = map->window;
                    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
                        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
                    if (g)
                        area = {g->x, g->y, g->width, g->height};
                }
            } else if (type == damageExt->first_event + XCB_DAMAGE_NOTIFY && window != XCB_WINDOW_NONE) {
                auto *d = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                if (area.meets(d->area.x, d->area.y, d->area.width, d->area.height))
                    firstFrameMs = msSince(started);
            }
            std::free(event);
        }
        if (firstFrameMs >= 0)
            break;
        if (xcb_connection_has_error(c))
            giveUp("lost the display");
        const int left = timeoutMs - int(msSince(started));
        if (left <= 0)
            giveUp("no window was shown in time");
        if (poll(fds, 2, left) > 0 && (fds[1].revents & POLLIN))
            giveUp("the program ended before it showed a window");
    }

    // Sit idle, still taking the X events so that nothing queues up.
    const Clock::time_point shown = Clock::now();
    for (int left = settleMs; left > 0; left = settleMs - int(msSince(shown))) {
        poll(fds, 1, left);
        while (xcb_generic_event_t *event = xcb_poll_for_event(c))
            std::free(event);
    }
    const long peakRssKb = statusField(pid, "VmHWM");

    xcb_client_message_event_t close = {};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = wmProtocols;
    close.data.data32[0] = wmDelete;
    close.data.data32[1] = XCB_CURRENT_TIME;
    const Clock::time_point closing = Clock::now();
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&close));
    xcb_flush(c);
    pollfd exited = {pidFd, POLLIN, 0};
    if (poll(&exited, 1, timeoutMs) <= 0)
        giveUp("the program did not end after its window was closed");
    const double exitMs = msSince(closing);
    int status = 0;
    waitpid(pid, &status, 0);

    std::printf("first_frame_ms %.3f\npeak_rss_kb %ld\nexit_ms %.3f\nexit_status %d\n", firstFrameMs, peakRssKb, exitMs,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    xcb_disconnect(c);
    return 0;
}
