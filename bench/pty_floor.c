/* The floor under the program's turnaround at the pseudo-terminal: one byte there and back through a
 * pty between two processes that do nothing else, each asleep in poll() until it comes. krvsim's gap
 * (its last reply byte written to the first request byte read) contains the same two wake-ups and
 * hand-overs, so no master can show a smaller one on this machine.
 *
 *   krv_bench_pty_floor [ROUNDS]     prints the median, p99 and largest round trip in microseconds
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static double NowUs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static int Compare(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? atoi(argv[1]) : 2000;
    if (rounds < 10) return 2;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 1;
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) return 1;
    struct termios raw;
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    const pid_t echo = fork();
    if (echo == 0) {
        char c;
        for (;;) {
            struct pollfd p = {slave, POLLIN, 0};
            if (poll(&p, 1, -1) < 0 || read(slave, &c, 1) != 1 || write(slave, &c, 1) != 1) _exit(0);
        }
    }
    double* trips = calloc((size_t)rounds, sizeof *trips);
    if (!trips) return 1;
    char c = 'x';
    for (int i = 0; i < rounds; ++i) {
        usleep(2000); /* both sides asleep, as between the program's transactions */
        const double start = NowUs();
        if (write(master, &c, 1) != 1) return 1;
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 1000) != 1 || read(master, &c, 1) != 1) return 1;
        trips[i] = NowUs() - start;
    }
    kill(echo, SIGKILL);
    waitpid(echo, NULL, 0);
    qsort(trips, (size_t)rounds, sizeof *trips, Compare);
    printf("pty round trip between two sleeping processes: median %.1f us, p99 %.1f us, max %.1f us\n",
           trips[rounds / 2], trips[rounds * 99 / 100], trips[rounds - 1]);
    printf("RESULT label=pty_floor median_us=%.1f p99_us=%.1f max_us=%.1f\n", trips[rounds / 2],
           trips[rounds * 99 / 100], trips[rounds - 1]);
    free(trips);
    return 0;
}
