// The operator of the instrument soak (bench/soak-instrument.sh): on the X display of
// xvfb-run, where no window manager runs, it finds the program's top-level windows by their
// titles, presses keys in them and closes the message boxes that an unattended run would
// leave waiting, as a person at the desk would. Events are sent to the window (Qt handles
// sent key events with the modifiers they carry); nothing of the program is changed.
//
//   korvalen_soak_xdriver titles                       the shown top-level windows
//   korvalen_soak_xdriver wait TITLE SECONDS            until a window of that title shows
//   korvalen_soak_xdriver key TITLE KEY                 focus it and press KEY ("alt+m", "y")
//   korvalen_soak_xdriver close TITLE                   its close box, once
//   korvalen_soak_xdriver close-boxes TITLE             close every such window, until killed
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Shown
{
    Window id;
    std::string title;
};

std::string Title(Display *display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<const char *>(data), count);
        XFree(data);
        return title;
    }
    char *name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

std::vector<Shown> ShownWindows(Display *display)
{
    std::vector<Shown> shown;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return shown;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            shown.push_back({children[i], Title(display, children[i])});
    }
    if (children != nullptr)
        XFree(children);
    return shown;
}

Window Find(Display *display, const std::string &title)
{
    for (const Shown &w : ShownWindows(display)) {
        if (w.title == title)
            return w.id;
    }
    return None;
}

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool PressKey(Display *display, Window window, const std::string &keys)
{
    unsigned int state = 0;
    std::string name = keys;
    for (const auto &[prefix, mask] : {std::pair<const char *, unsigned int>{"alt+", Mod1Mask},
                                       {"ctrl+", ControlMask},
                                       {"shift+", ShiftMask}}) {
        if (name.rfind(prefix, 0) == 0) {
            state |= mask;
            name.erase(0, std::strlen(prefix));
        }
    }
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0)
        return false;
    // Focused first, so that the window is the application's active one (its shortcuts act).
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    Pause(300);
    for (int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.subwindow = None;
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.keycode = code;
        event.xkey.state = state;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XSync(display, False);
    return true;
}

// The close box of the title bar: a message box with one button takes it as that button.
void Close(Display *display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

int CloseBoxes(Display *display, const std::string &title)
{
    std::set<Window> closed;
    for (;;) {
        for (const Shown &w : ShownWindows(display)) {
            if (w.title != title || !closed.insert(w.id).second)
                continue;
            Pause(200); // a person reads the box first
            Close(display, w.id);
            const std::time_t now = std::time(nullptr);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%H:%M:%S", std::localtime(&now));
            std::printf("%s closed box 0x%lx\n", stamp, static_cast<unsigned long>(w.id));
            std::fflush(stdout);
        }
        // A window id is reused only after its window is gone: forget the ids no longer shown.
        std::set<Window> still;
        for (const Shown &w : ShownWindows(display)) {
            if (closed.count(w.id))
                still.insert(w.id);
        }
        closed.swap(still);
        Pause(100);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "korvalen_soak_xdriver: no X display\n");
        return 2;
    }
    // A window may go between being listed and being sent to (a box closed by its button):
    // that is no reason to stop.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    if (command == "titles") {
        for (const Shown &w : ShownWindows(display))
            std::printf("0x%lx\t%s\n", static_cast<unsigned long>(w.id), w.title.c_str());
        return 0;
    }
    if (command == "wait" && argc == 4) {
        const int tenths = std::atoi(argv[3]) * 10;
        for (int i = 0; i <= tenths; ++i) {
            if (Find(display, argv[2]) != None)
                return 0;
            Pause(100);
        }
        return 1;
    }
    if (command == "key" && argc == 4) {
        const Window window = Find(display, argv[2]);
        return window != None && PressKey(display, window, argv[3]) ? 0 : 1;
    }
    if (command == "close" && argc == 3) {
        const Window window = Find(display, argv[2]);
        if (window == None)
            return 1;
        Close(display, window);
        return 0;
    }
    if (command == "close-boxes" && argc == 3)
        return CloseBoxes(display, argv[2]);
    std::fprintf(stderr, "usage: korvalen_soak_xdriver titles | wait TITLE SECONDS | key TITLE "
                         "KEY | close TITLE | close-boxes TITLE\n");
    return 2;
}
