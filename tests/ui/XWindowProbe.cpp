// A small X client for the real-window test: finds a top-level window by its title,
// reports its size, takes a screenshot of it, sends it a key and asks it to close as a
// window manager's close box would.
//
//   velmira-xprobe find <title> <timeout-seconds>   prints the window id
//   velmira-xprobe size <id>                        prints WIDTHxHEIGHT of the client area
//   velmira-xprobe viewable <id>                    exit 0 while the window is mapped
//   velmira-xprobe resize <id> <WIDTHxHEIGHT>      at the top left, as a user would; waits
//   velmira-xprobe shot <id> <file.png>
//   velmira-xprobe key <id> Escape|Tab|Return
//   velmira-xprobe close <id>

#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Last X error code reported by RecordError; 0 means none so far. Commands read it after XSync to
// turn asynchronous X errors into exit status 1.
int g_xError = 0;

// Installed as the Xlib error handler, so an error such as a stale window id is recorded instead
// of ending the process through Xlib's default handler.
int RecordError(Display*, XErrorEvent* event)
{
    g_xError = event->error_code;
    return 0;
}

std::string TitleOf(Display* display, Window window)
{
    // Prefers the UTF-8 _NET_WM_NAME property, read up to 1024 32-bit units, and falls back to
    // WM_NAME through XFetchName when that is missing or empty.
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && type == utf8) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    // Freed whether or not the type matched, since Xlib can return data of another type.
    if (data != nullptr)
        XFree(data);
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// Searches only the direct children of the root, and only viewable ones; the first whose title
// matches exactly is returned, and 0 means none.
Window FindByTitle(Display* display, const std::string& wanted)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && TitleOf(display, children[i]) == wanted)
            found = children[i];
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

int Find(Display* display, const std::string& title, double timeoutSeconds)
{
    // Polls every 100 ms until the deadline. A timeout of 0 makes the deadline already past, so
    // the call fails without looking.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
        if (const Window window = FindByTitle(display, title)) {
            // Printed in hex with 0x, which main's strtoul with base 0 reads back.
            std::printf("0x%lx\n", window);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fprintf(stderr, "velmira-xprobe: no window titled '%s'\n", title.c_str());
    return 1;
}

int Size(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 1;
    std::printf("%dx%d\n", attributes.width, attributes.height);
    return 0;
}

int Viewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    const bool ok = XGetWindowAttributes(display, window, &attributes) != 0;
    // XSync makes any error from the request reach RecordError before g_xError is read, so an id
    // that no longer names a window exits with 1.
    XSync(display, False);
    return ok && g_xError == 0 && attributes.map_state == IsViewable ? 0 : 1;
}

int Resize(Display* display, Window window, const char* size)
{
    unsigned width = 0;
    unsigned height = 0;
    // A malformed or zero size returns 2, the code main uses for usage errors.
    if (std::sscanf(size, "%ux%u", &width, &height) != 2 || width == 0 || height == 0)
        return 2;
    // At the screen's top left, so that the whole window can be shot.
    XMoveResizeWindow(display, window, 0, 0, width, height);
    XSync(display, False);
    // The program lays itself out anew: wait for the size to take, up to 5 s.
    for (int i = 0; i < 50; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) &&
            static_cast<unsigned>(attributes.width) == width &&
            static_cast<unsigned>(attributes.height) == height)
            return g_xError == 0 ? 0 : 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 1;
}

int Shot(Display* display, Window window, const char* path)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 1;
    // Reads the whole client area. Each X pixel value goes directly into the RGB bits, with alpha
    // forced opaque.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return 1;
    QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            picture.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xFF000000u);
    XDestroyImage(image);
    return picture.save(QString::fromLocal8Bit(path), "PNG") ? 0 : 1;
}

int Key(Display* display, Window window, const std::string& name)
{
    // An unknown key name returns 2, like a usage error.
    const KeySym symbol = name == "Escape"   ? XK_Escape
                          : name == "Tab"    ? XK_Tab
                          : name == "Return" ? XK_Return
                                             : NoSymbol;
    if (symbol == NoSymbol)
        return 2;
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.subwindow = None;
    event.time = CurrentTime;
    event.same_screen = True;
    // The same event is sent as a press, then a release. With propagate set to True, the server
    // passes it to an ancestor that selects key events when the window itself does not.
    event.keycode = XKeysymToKeycode(display, symbol);
    event.state = 0;
    event.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XSync(display, False);
    return g_xError == 0 ? 0 : 1;
}

int Close(Display* display, Window window)
{
    // A WM_DELETE_WINDOW client message shaped as a window manager sends it, so the program
    // handles it as a close request and is not destroyed outright.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return g_xError == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Every command needs at least a title or a window id; exit code 2 marks usage errors
    // throughout.
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: velmira-xprobe find|size|viewable|resize|shot|key|close ...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "velmira-xprobe: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(RecordError);
    const std::string command = argv[1];
    int result = 2;
    if (command == "find" && argc == 4) {
        result = Find(display, argv[2], std::atof(argv[3]));
    } else {
        // Base 0 accepts both the 0x form that find prints and plain decimal.
        const Window window = std::strtoul(argv[2], nullptr, 0);
        // An unknown command, or a wrong argument count, leaves the result at 2.
        if (command == "size")
            result = Size(display, window);
        else if (command == "viewable")
            result = Viewable(display, window);
        else if (command == "resize" && argc == 4)
            result = Resize(display, window, argv[3]);
        else if (command == "shot" && argc == 4)
            result = Shot(display, window, argv[3]);
        else if (command == "key" && argc == 4)
            result = Key(display, window, argv[3]);
        else if (command == "close")
            result = Close(display, window);
    }
    XCloseDisplay(display);
    return result;
}
