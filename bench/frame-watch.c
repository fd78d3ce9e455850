/* Watches one window through a stroke: when each frame lands (from the lines Mesa's HUD
 * appends to its frame-time dump) and how long the window's event loop leaves an event
 * waiting (the time it takes to answer _NET_WM_PING, which the toolkit handles in the same
 * queue and the same thread as input). After SIGUSR1, the end of the stroke, it waits until
 * no frame has come for the longer of two seconds and twice the longest gap between frames,
 * then prints:
 *   frame <ms since start> <frame time ms>     one line per frame
 *   settle <ms from the end of the stroke to the last frame>
 *   wait <longest answer to a ping in ms, or "none" when the window does not answer pings>
 * Usage: frame-watch WINDOW-ID DUMP-FILE
 * Build: cc -O2 -o frame-watch bench/frame-watch.c -lX11
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t strokeEnded = 0;

static void onEnd(int signal)
{
    (void)signal;
    strokeEnded = 1;
}

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int answersPings(Display *display, Window window, Atom ping)
{
    Atom *protocols = NULL;
    int count = 0;
    int found = 0;
    if (XGetWMProtocols(display, window, &protocols, &count)) {
        for (int i = 0; i < count; ++i)
            found |= protocols[i] == ping;
        XFree(protocols);
    }
    return found;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: frame-watch WINDOW-ID DUMP-FILE\n");
        return 2;
    }
    const Window window = strtoul(argv[1], NULL, 0);
    FILE *dump = fopen(argv[2], "r");
    Display *display = XOpenDisplay(NULL);
    if (!dump || !display) {
        fprintf(stderr, "frame-watch: cannot open %s\n", dump ? "the display" : argv[2]);
        return 1;
    }
    signal(SIGUSR1, onEnd);
    fseek(dump, 0, SEEK_END);

    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const int pings = answersPings(display, window, ping);
    /* The answer goes to the root window for the window manager to see. */
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    XFlush(display);

    const double start = nowMs();
    double lastFrame = start;
    double longestGap = 0.0;
    double endedAt = -1.0;
    double settled = 0.0;
    double longestWait = 0.0;
    double pingSent = -1.0;
    double answered = start;
    unsigned long stamp = 1;
    char line[256];
    for (;;) {
        const double now = nowMs();
        while (fgets(line, sizeof line, dump)) {
            if (!strchr(line, '\n')) {
                /* A line still being written; read it whole next time. */
                fseek(dump, -(long)strlen(line), SEEK_CUR);
                break;
            }
            const double gap = now - lastFrame;
            if (lastFrame > start && gap > longestGap)
                longestGap = gap;
            lastFrame = now;
            printf("frame %.1f %s", now - start, line);
            if (endedAt >= 0.0)
                settled = now - endedAt;
        }
        clearerr(dump);
        if (strokeEnded && endedAt < 0.0)
            endedAt = now;

        if (pings) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                    (Atom)event.xclient.data.l[0] == ping &&
                    (unsigned long)event.xclient.data.l[1] == stamp && pingSent >= 0.0) {
                    const double wait = nowMs() - pingSent;
                    if (wait > longestWait)
                        longestWait = wait;
                    pingSent = -1.0;
                    answered = nowMs();
                }
            }
            /* One ping at a time, one every 20 ms. */
            if (pingSent < 0.0 && nowMs() - answered >= 20.0) {
                XEvent event;
                memset(&event, 0, sizeof event);
                event.xclient.type = ClientMessage;
                event.xclient.window = window;
                event.xclient.message_type = protocols;
                event.xclient.format = 32;
                event.xclient.data.l[0] = (long)ping;
                event.xclient.data.l[1] = (long)++stamp;
                event.xclient.data.l[2] = (long)window;
                XSendEvent(display, window, False, NoEventMask, &event);
                XFlush(display);
                pingSent = nowMs();
            } else if (pingSent >= 0.0 && nowMs() - pingSent > longestWait) {
                /* A ping still unanswered has waited this long already. */
                longestWait = nowMs() - pingSent;
            }
        }

        if (endedAt >= 0.0) {
            const double quiet = longestGap * 2.0 > 2000.0 ? longestGap * 2.0 : 2000.0;
            if (nowMs() - lastFrame > quiet && (!pings || pingSent < 0.0))
                break;
            /* A window that stopped answering is not waited for forever. */
            if (nowMs() - endedAt > 300000.0)
                break;
        }
        usleep(2000);
    }
    printf("settle %.1f\n", settled);
    if (pings)
        printf("wait %.1f\n", longestWait);
    else
        printf("wait none\n");
    XCloseDisplay(display);
    return 0;
}
