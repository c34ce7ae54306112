/* Watches the demo from outside while it runs on an X server: counts the
 * frames its window shows and the CPU time its process uses over the same
 * stretch of time.
 *   frame_probe PID WINDOW SECONDS
 * prints "FRAMES CPU_MS SECONDS": the frames shown, the process's user and
 * system CPU time in milliseconds, and the seconds actually watched.
 *
 * A frame is one update of the window's pixels. The X server reports
 * updates through the DAMAGE extension; the probe asks for one report each
 * time the window goes from untouched to touched and marks it untouched
 * again at once, so each frame brings one report. Reports less than 3 ms
 * apart belong to one frame: an update the server receives in several
 * pieces may bring more than one. Frames are due every 25 ms. */
#define _POSIX_C_SOURCE 200809L
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

static double Now(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

/* User plus system time of the whole process (all its threads, also those
 * that have ended), in milliseconds; -1 when the process is gone. */
static double ProcessCpuMs(long pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* file = fopen(path, "r");
    if (file == NULL) return -1;
    char line[4096];
    const size_t length = fread(line, 1, sizeof line - 1, file);
    fclose(file);
    line[length] = '\0';
    /* The command name, in parentheses, may hold spaces; fields 14 and 15
     * (utime, stime) are the 12th and 13th after it. */
    const char* field = strrchr(line, ')');
    if (field == NULL) return -1;
    unsigned long long userTicks = 0, systemTicks = 0;
    if (sscanf(field + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &userTicks, &systemTicks) != 2)
        return -1;
    return (double)(userTicks + systemTicks) * 1000.0 / (double)sysconf(_SC_CLK_TCK);
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: frame_probe PID WINDOW SECONDS\n");
        return 2;
    }
    const long pid = strtol(argv[1], NULL, 10);
    const Window window = (Window)strtoul(argv[2], NULL, 0);
    const double seconds = strtod(argv[3], NULL);
    Display* display = XOpenDisplay(NULL);
    int damageEvent = 0, damageError = 0;
    if (display == NULL || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        fprintf(stderr, "frame_probe: no X display with the DAMAGE extension\n");
        return 2;
    }
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);

    const double start = Now();
    const double cpuAtStart = ProcessCpuMs(pid);
    long frames = 0;
    Time lastReport = 0;
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    while (Now() - start < seconds) {
        if (XPending(display) == 0) {
            poll(&connection, 1, 5);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != damageEvent + XDamageNotify) continue;
        const XDamageNotifyEvent* report = (const XDamageNotifyEvent*)&event;
        XDamageSubtract(display, damage, None, None);
        if (frames == 0 || report->timestamp - lastReport >= 3) ++frames;
        lastReport = report->timestamp;
    }
    const double cpuAtEnd = ProcessCpuMs(pid);
    const double watched = Now() - start;
    if (cpuAtStart < 0 || cpuAtEnd < 0) {
        fprintf(stderr, "frame_probe: process %ld is gone\n", pid);
        return 1;
    }
    printf("%ld %.0f %.3f\n", frames, cpuAtEnd - cpuAtStart, watched);
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    return 0;
}
