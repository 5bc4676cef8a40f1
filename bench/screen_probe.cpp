// Feels a window on the X server in $DISPLAY the way its user does: sends it
// data over TCP as its peer, presses real keys into it (XTEST), and sees what
// it draws (X damage). Nothing in the program under test is asked or changed.
//
//   kelvanto-bench-probe keys --port P --data FILE [--window ID --rect X,Y,W,H]
//       Sends FILE to 127.0.0.1:P and half-closes, like `nc -N`, and presses
//       a key every --pause-ms (40) while the data flows, one at a time: 'a',
//       then BackSpace, and so on. A key's wait ends with the first drawing
//       in the window's rectangle X,Y,W,H that changes its pixels (the entry
//       line, whose caret must not blink), or, without --rect, with the
//       first bytes that come back on the socket (a terminal whose netcat
//       passes typed keys to its peer). It ends when the peer closes.
//       Prints the longest and the median wait, the number of keys, the
//       flood's time and the keys that got no answer within --key-timeout-ms.
//   kelvanto-bench-probe line --port P [--lines N] [--window ID --rect X,Y,W,H]
//       Sends N (40) numbered chat lines one at a time, --pause-ms (50)
//       apart, each timed from its write until the first drawing in the
//       rectangle (without --rect, anywhere in the window). Prints the median
//       and the largest time over all but the first --warmup (5) lines.
//
// Without --window, the window is the only top-level window mapped on the
// display, waited for: meant for a bare X server with one program on it.

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr xcb_keysym_t kKeyA = 0x61;
constexpr xcb_keysym_t kKeyBackSpace = 0xff08;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "kelvanto-bench-probe: %s\n", what.c_str());
    std::exit(1);
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T *raw)
{
    return Reply<T>(raw, &std::free);
}

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool meets(int rx, int ry, int rw, int rh) const { return rx < x + w && x < rx + rw && ry < y + h && y < ry + rh; }
};

struct Options
{
    std::string mode;
    int port = 0;
    std::string data;
    xcb_window_t window = XCB_WINDOW_NONE;
    Rect rect;
    int pauseMs = -1;
    int lines = 40;
    int warmup = 5;
    int keyTimeoutMs = 2000;
    int timeoutMs = 300000;
};

Options parse(int argc, char *argv[])
{
    Options o;
    if (argc < 2)
        fail("usage: kelvanto-bench-probe keys|line --port P [options]");
    o.mode = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char *value = argv[i + 1];
        if (name == "--port")
            o.port = std::atoi(value);
        else if (name == "--data")
            o.data = value;
        else if (name == "--window")
            o.window = xcb_window_t(std::strtoul(value, nullptr, 0));
        else if (name == "--rect") {
            if (std::sscanf(value, "%d,%d,%d,%d", &o.rect.x, &o.rect.y, &o.rect.w, &o.rect.h) != 4)
                fail("--rect needs X,Y,W,H");
        } else if (name == "--pause-ms")
            o.pauseMs = std::atoi(value);
        else if (name == "--lines")
            o.lines = std::atoi(value);
        else if (name == "--warmup")
            o.warmup = std::atoi(value);
        else if (name == "--key-timeout-ms")
            o.keyTimeoutMs = std::atoi(value);
        else if (name == "--timeout-ms")
            o.timeoutMs = std::atoi(value);
        else
            fail("unknown option " + name);
    }
    if (o.pauseMs < 0)
        o.pauseMs = o.mode == "keys" ? 40 : 50;
    if (o.port <= 0)
        fail("--port is needed");
    return o;
}

// The X side: the window, its damage, the keyboard.
class Screen
{
public:
    explicit Screen(const Options &o)
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            fail("cannot open the display");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_damageExt = xcb_get_extension_data(m_c, &xcb_damage_id);
        if (!m_damageExt || !m_damageExt->present)
            fail("the X server has no DAMAGE extension");
        std::free(xcb_damage_query_version_reply(m_c, xcb_damage_query_version(m_c, 1, 1), nullptr));
        m_window = o.window != XCB_WINDOW_NONE ? o.window : findOnlyTopLevel(o.timeoutMs);
        // Damage on the root: a window's own damage leaves out its child
        // windows, where some programs draw.
        m_damage = xcb_generate_id(m_c);
        xcb_damage_create(m_c, m_damage, m_root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        auto g = reply(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_window), nullptr));
        auto at = reply(
            xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, m_window, m_root, 0, 0), nullptr));
        if (!g || !at)
            fail("the window is gone");
        m_area = {at->dst_x, at->dst_y, g->width, g->height};
        xcb_flush(m_c);
    }
    ~Screen() { xcb_disconnect(m_c); }

    int fd() const { return xcb_get_file_descriptor(m_c); }

    // Gives the window the keyboard and the pointer, as a click would.
    void focus()
    {
        auto g = reply(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_window), nullptr));
        if (!g)
            fail("the window is gone");
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(g->x + g->width / 2),
                            int16_t(g->y + g->height / 2), 0);
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        xcb_flush(m_c);
    }

    xcb_keycode_t keycode(xcb_keysym_t sym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto map = reply(xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, uint8_t(count)), nullptr));
        if (!map)
            fail("no keyboard map");
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int i = 0; i < count; ++i)
            if (syms[i * map->keysyms_per_keycode] == sym)
                return xcb_keycode_t(setup->min_keycode + i);
        fail("no key for a keysym the probe presses");
    }

    void press(xcb_keycode_t key)
    {
        xcb_test_fake_input(m_c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    std::vector<uint8_t> pixels(const Rect &r)
    {
        auto image = reply(xcb_get_image_reply(m_c,
                                               xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, int16_t(r.x),
                                                             int16_t(r.y), uint16_t(r.w), uint16_t(r.h), ~0u),
                                               nullptr));
        if (!image)
            fail("cannot read the window's pixels");
        const uint8_t *data = xcb_get_image_data(image.get());
        return std::vector<uint8_t>(data, data + xcb_get_image_data_length(image.get()));
    }

    // Takes the events that have come; true if a drawing met `part` of the
    // window (in its own pixels), or anywhere in it for an empty one.
    bool drewIn(const Rect &part)
    {
        const Rect area = part.empty() ? m_area : Rect{m_area.x + part.x, m_area.y + part.y, part.w, part.h};
        bool drew = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & 0x7f) == m_damageExt->first_event + XCB_DAMAGE_NOTIFY) {
                auto *d = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                if (area.meets(d->area.x, d->area.y, d->area.width, d->area.height))
                    drew = true;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(m_c))
            fail("lost the display");
        return drew;
    }

private:
    xcb_window_t findOnlyTopLevel(int timeoutMs)
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            auto tree = reply(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr));
            std::vector<xcb_window_t> shown;
            const xcb_window_t *children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
            for (int i = 0; tree && i < xcb_query_tree_children_length(tree.get()); ++i) {
                auto a =
                    reply(xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr));
                auto g = reply(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, children[i]), nullptr));
                // Some programs map a tiny helper window off the screen.
                const bool onScreen = g && g->x + g->width > 0 && g->y + g->height > 0;
                if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect && onScreen)
                    shown.push_back(children[i]);
            }
            if (shown.size() == 1)
                return shown.front();
            if (shown.size() > 1)
                fail("more than one window is shown");
            usleep(5000);
        }
        fail("no window was shown in time");
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_damage_damage_t m_damage = 0;
    Rect m_area; // the window, on the root
    const xcb_query_extension_reply_t *m_damageExt = nullptr;
};

int connectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        fail("cannot connect to port " + std::to_string(port));
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

std::vector<char> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read " + path);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int keys(const Options &o)
{
    const std::vector<char> data = readFile(o.data);
    Screen screen(o);
    screen.focus();
    const xcb_keycode_t keyA = screen.keycode(kKeyA);
    const xcb_keycode_t keyBack = screen.keycode(kKeyBackSpace);
    const bool byPixels = !o.rect.empty();

    const int sock = connectTo(o.port);
    const Clock::time_point started = Clock::now();
    const Clock::time_point end = started + std::chrono::milliseconds(o.timeoutMs);
    size_t sent = 0;
    bool halfClosed = false;
    bool closed = false;
    int pressed = 0;
    int lost = 0;
    bool pending = false;
    Clock::time_point pressedAt, nextKey = started + std::chrono::milliseconds(o.pauseMs);
    std::vector<uint8_t> before;
    std::vector<double> waits;
    Clock::time_point closedAt = started;
    unsigned jitter = 12345;

    auto answered = [&](Clock::time_point at) {
        waits.push_back(msBetween(pressedAt, at));
        pending = false;
        // A pause of pauseMs to 1.5 pauseMs, so the keys do not fall into
        // step with a program's own frame timer.
        jitter = jitter * 1103515245u + 12345u;
        nextKey = at + std::chrono::microseconds(o.pauseMs * 1000 + int((jitter >> 8) % unsigned(o.pauseMs * 500 + 1)));
    };

    while (!closed) {
        const Clock::time_point now = Clock::now();
        if (now > end)
            fail("the flood did not end in time");
        if (!pending && now >= nextKey) {
            if (byPixels)
                before = screen.pixels(o.rect);
            screen.press(pressed % 2 == 0 ? keyA : keyBack);
            ++pressed;
            pressedAt = Clock::now();
            pending = true;
        } else if (pending && msBetween(pressedAt, now) > o.keyTimeoutMs) {
            ++lost;
            answered(now);
        }

        const int waitMs = pending ? 1 : std::max(0, int(msBetween(now, nextKey)) + 1);
        pollfd fds[2] = {{sock, short(POLLIN | (halfClosed ? 0 : POLLOUT)), 0}, {screen.fd(), POLLIN, 0}};
        poll(fds, 2, std::min(waitMs, 5));
        const Clock::time_point seen = Clock::now();

        if (fds[0].revents & POLLOUT) {
            const ssize_t n = send(sock, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += size_t(n);
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                fail("the peer stopped taking the data");
            if (sent == data.size()) {
                shutdown(sock, SHUT_WR);
                halfClosed = true;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = recv(sock, buffer, sizeof buffer, 0);
            if (n > 0 && pending && !byPixels)
                answered(seen);
            else if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                closed = true;
                closedAt = seen;
            }
        }
        if (screen.drewIn(o.rect) && pending && byPixels && screen.pixels(o.rect) != before)
            answered(seen);
    }
    close(sock);
    if (sent != data.size())
        fail("the peer closed before it had all the data");

    std::printf("key_max_ms %.3f\nkey_median_ms %.3f\nkeys %zu\nkeys_lost %d\nflood_ms %.3f\n",
                waits.empty() ? -1.0 : *std::max_element(waits.begin(), waits.end()), median(waits), waits.size(), lost,
                msBetween(started, closedAt));
    return waits.empty() ? 1 : 0;
}

int line(const Options &o)
{
    Screen screen(o);
    const int sock = connectTo(o.port);
    std::vector<double> times;
    for (int i = 0; i < o.lines; ++i) {
        // The pause lets the window go idle; what it drew meanwhile is dropped.
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(o.pauseMs);
        while (Clock::now() < until) {
            pollfd fds[2] = {{screen.fd(), POLLIN, 0}, {sock, POLLIN, 0}};
            poll(fds, 2, std::max(1, int(msBetween(Clock::now(), until))));
            char buffer[4096];
            if ((fds[1].revents & POLLIN) && recv(sock, buffer, sizeof buffer, 0) == 0)
                fail("the peer closed");
            screen.drewIn(o.rect);
        }
        char text[128];
        const int length = std::snprintf(text, sizeof text,
                                         "<Bench>line %08d: the quick brown fox jumps over the lazy dog, again\r\n", i);
        const Clock::time_point written = Clock::now();
        if (send(sock, text, size_t(length), MSG_NOSIGNAL) != length)
            fail("cannot send a line");
        for (;;) {
            pollfd fds = {screen.fd(), POLLIN, 0};
            if (poll(&fds, 1, o.timeoutMs) <= 0)
                fail("the line was not drawn in time");
            const Clock::time_point seen = Clock::now();
            if (screen.drewIn(o.rect)) {
                if (i >= o.warmup)
                    times.push_back(msBetween(written, seen));
                break;
            }
        }
    }
    close(sock);
    std::printf("line_median_ms %.3f\nline_max_ms %.3f\n", median(times),
                times.empty() ? -1.0 : *std::max_element(times.begin(), times.end()));
    return times.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const Options o = parse(argc, argv);
    if (o.mode == "keys")
        return keys(o);
    if (o.mode == "line")
        return line(o);
    fail("usage: kelvanto-bench-probe keys|line --port P [options]");
}
