// quarrow-window-startup: how long a window program takes from exec to its first painted
// frame, watched from outside as a separate X11 client, so the program needs no hook.
//
// usage: quarrow-window-startup RUNS PROGRAM [ARGUMENT...]
//
// Needs DISPLAY, ideally a fresh Xvfb with a black root (-br) and no window manager. For each
// run it starts PROGRAM, waits for a top-level window to be mapped, then reads the window's
// pixels until they hold at least three colours (a frame with text and controls, not just a
// background fill), and ends the program. Prints one line per run and then the medians:
//   median: mapped 123.4 ms, painted 130.2 ms
// Exit status 1 when a run gets no painted window within 30 seconds.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRunLimit = std::chrono::seconds(30);
constexpr auto kPollPause = std::chrono::microseconds(250);

struct Connection {
    explicit Connection(xcb_connection_t* c) : connection(c) {}
    ~Connection() { xcb_disconnect(connection); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    xcb_connection_t* connection;
};

struct Timing {
    double mappedMs;
    double paintedMs;
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The window's first mapped top-level child of the root, if one was mapped.
std::optional<xcb_window_t> mappedTopLevel(xcb_connection_t* connection, xcb_window_t root) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->event == root && map->override_redirect == 0) {
                return map->window;
            }
        }
    }
    return std::nullopt;
}

// True once the window shows at least three distinct pixel values.
bool looksPainted(xcb_connection_t* connection, xcb_window_t window) {
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    if (!geometry || geometry->width == 0 || geometry->height == 0) {
        return false;
    }
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width,
                                          geometry->height, ~0u),
                            nullptr),
        &std::free);
    if (!image) {
        return false;
    }
    const auto length = static_cast<std::size_t>(xcb_get_image_data_length(image.get())) / 4;
    const std::span<const std::uint8_t> bytes(xcb_get_image_data(image.get()), length * 4);
    std::vector<std::uint32_t> seen;
    for (std::size_t i = 0; i < length; ++i) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, &bytes[i * 4], 4);
        pixel &= 0x00ffffffu;
        if (std::find(seen.begin(), seen.end(), pixel) == seen.end()) {
            seen.push_back(pixel);
            if (seen.size() >= 3) {
                return true;
            }
        }
    }
    return false;
}

std::optional<Timing> timeOneStart(char** command) {
    int screenNumber = 0;
    Connection x(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(x.connection) != 0) {
        std::fprintf(stderr, "quarrow-window-startup: cannot connect to the X server\n");
        return std::nullopt;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.connection, root, XCB_CW_EVENT_MASK, &mask);
    // A round trip, so that the server watches the root before the program starts.
    std::free(xcb_get_input_focus_reply(x.connection, xcb_get_input_focus(x.connection), nullptr));

    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, command[0], nullptr, nullptr, command, environ) != 0) {
        std::perror(command[0]);
        return std::nullopt;
    }
    std::optional<Timing> timing;
    std::optional<xcb_window_t> window;
    double mappedMs = 0;
    while (Clock::now() - start < kRunLimit) {
        if (!window) {
            window = mappedTopLevel(x.connection, root);
            if (window) {
                mappedMs = millisecondsSince(start);
            }
        }
        if (window && looksPainted(x.connection, *window)) {
            timing = Timing{mappedMs, millisecondsSince(start)};
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "quarrow-window-startup: %s ended before it painted a window\n", command[0]);
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollPause);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    if (!timing) {
        std::fprintf(stderr, "quarrow-window-startup: no painted window within 30 s\n");
    }
    return timing;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    if (arguments.size() < 3 || std::atoi(arguments[1]) < 1) {
        std::fprintf(stderr, "usage: quarrow-window-startup RUNS PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const int runs = std::atoi(arguments[1]);
    std::vector<double> mapped;
    std::vector<double> painted;
    for (int run = 1; run <= runs; ++run) {
        const std::optional<Timing> timing = timeOneStart(&arguments[2]);
        if (!timing) {
            return 1;
        }
        std::printf("run %d: mapped %.1f ms, painted %.1f ms\n", run, timing->mappedMs, timing->paintedMs);
        mapped.push_back(timing->mappedMs);
        painted.push_back(timing->paintedMs);
    }
    std::printf("median: mapped %.1f ms, painted %.1f ms\n", median(mapped), median(painted));
    return 0;
}
