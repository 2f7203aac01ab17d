/* Black-box start-up timer. Starts a program and reports how long it took until its first
 * 1012 x 860 window was mapped and showed its content, and the program's peak resident memory
 * at that moment.
 *
 *   startwatch x11 RRGGBB TOLERANCE SETTLE_MS PROGRAM [ARGS...]
 *       DISPLAY must name an X server without a window manager (Xvfb). Waits for the window's
 *       MapNotify, then follows its damage until the pixels at the centres of the first and the
 *       last card both lie within TOLERANCE of the colour RRGGBB (the card back), i.e. the frame
 *       that shows the cards has reached the screen. Reads the peak memory then and once more
 *       SETTLE_MS later (what the program loads after its first frame), then kills the program.
 *       Prints "<milliseconds> <VmHWM kB at the frame> <VmHWM kB settled>".
 *   startwatch pipe PROGRAM [ARGS...]
 *       The program itself prints "<CLOCK_MONOTONIC ns> <VmHWM kB>" at its first frame and exits
 *       (bench/first_paint_probe.cpp); used with the offscreen platform. Prints
 *       "<milliseconds> <VmHWM kB>".
 *
 * The clock starts right before fork(), so the figure includes exec, dynamic linking and every
 * static initialiser.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const int WindowWidth = 1012, WindowHeight = 860, TimeoutMs = 30000;
/* STARTWATCH_SCALE=2: the programs run with QT_SCALE_FACTOR=2, their window and its cards twice
 * as large in the X server's pixels. */
static int Scale = 1;

static double NowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static long PeakResidentKb(pid_t pid)
{
    char path[64], line[256];
    long kb = -1;
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, "VmHWM:", 6) == 0) {
            kb = strtol(line + 6, NULL, 10);
            break;
        }
    }
    fclose(f);
    return kb;
}

static pid_t Launch(char **argv, int stdoutFd)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (stdoutFd >= 0) {
            dup2(stdoutFd, 1);
            close(stdoutFd);
        }
        execvp(argv[0], argv);
        perror(argv[0]);
        _exit(127);
    }
    return pid;
}

static void Finish(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

static int Near(unsigned long pixel, unsigned long want, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = (int)((pixel >> shift) & 0xff), b = (int)((want >> shift) & 0xff);
        if (abs(a - b) > tolerance)
            return 0;
    }
    return 1;
}

static int PixelIs(Display *dpy, Window w, int x, int y, unsigned long want, int tolerance)
{
    XImage *img = XGetImage(dpy, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img)
        return 0;
    const unsigned long pixel = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return Near(pixel, want, tolerance);
}

static int IgnoreErrors(Display *dpy, XErrorEvent *e)
{
    (void)dpy;
    (void)e;
    return 0;
}

static int WatchX11(unsigned long want, int tolerance, int settleMs, char **argv)
{
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "startwatch: cannot open display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    int damageEvent, damageError;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        fprintf(stderr, "startwatch: the X server has no DAMAGE extension\n");
        return 2;
    }
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const double start = NowMs();
    const pid_t pid = Launch(argv, -1);
    Window target = 0;
    const int fd = ConnectionNumber(dpy);
    for (;;) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (!target && ev.type == MapNotify && ev.xmap.event == root) {
                XWindowAttributes attr;
                if (!XGetWindowAttributes(dpy, ev.xmap.window, &attr) || attr.width != WindowWidth * Scale
                    || attr.height != WindowHeight * Scale)
                    continue;
                target = ev.xmap.window;
                XDamageCreate(dpy, target, XDamageReportNonEmpty);
            } else if (target && ev.type == damageEvent + XDamageNotify) {
                const XDamageNotifyEvent *de = (const XDamageNotifyEvent *)&ev;
                XDamageSubtract(dpy, de->damage, None, None);
            } else {
                continue;
            }
            // Mapped: has the frame with the cards arrived?
            if (PixelIs(dpy, target, 102 * Scale, 152 * Scale, want, tolerance)
                && PixelIs(dpy, target, 910 * Scale, 758 * Scale, want, tolerance)) {
                const double elapsed = NowMs() - start;
                const long kb = PeakResidentKb(pid);
                usleep((useconds_t)settleMs * 1000);
                const long settledKb = PeakResidentKb(pid);
                Finish(pid);
                printf("%.3f %ld %ld\n", elapsed, kb, settledKb);
                return 0;
            }
        }
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 100) == 0 && NowMs() - start > TimeoutMs) {
            fprintf(stderr, "startwatch: no painted window after %d ms\n", TimeoutMs);
            Finish(pid);
            return 1;
        }
        if (waitpid(pid, NULL, WNOHANG) == pid) {
            fprintf(stderr, "startwatch: %s ended before its window was painted\n", argv[0]);
            return 1;
        }
    }
}

static int WatchPipe(char **argv)
{
    int fds[2];
    if (pipe(fds) != 0)
        return 2;
    const double startMs = NowMs();
    const pid_t pid = Launch(argv, fds[1]);
    close(fds[1]);
    char buf[128] = {0};
    size_t got = 0;
    ssize_t n;
    while (got < sizeof buf - 1 && (n = read(fds[0], buf + got, sizeof buf - 1 - got)) > 0)
        got += (size_t)n;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long ns = 0;
    long kb = -1;
    if (sscanf(buf, "%lld %ld", &ns, &kb) != 2) {
        fprintf(stderr, "startwatch: %s reported no first frame\n", argv[0]);
        return 1;
    }
    printf("%.3f %ld\n", ns / 1e6 - startMs, kb);
    return 0;
}

int main(int argc, char **argv)
{
    if (getenv("STARTWATCH_SCALE"))
        Scale = atoi(getenv("STARTWATCH_SCALE")) > 1 ? atoi(getenv("STARTWATCH_SCALE")) : 1;
    if (argc >= 6 && strcmp(argv[1], "x11") == 0)
        return WatchX11(strtoul(argv[2], NULL, 16), atoi(argv[3]), atoi(argv[4]), argv + 5);
    if (argc >= 3 && strcmp(argv[1], "pipe") == 0)
        return WatchPipe(argv + 2);
    fprintf(stderr, "usage: startwatch x11 RRGGBB TOLERANCE SETTLE_MS PROGRAM [ARGS...]\n"
                    "       startwatch pipe PROGRAM [ARGS...]\n");
    return 2;
}
