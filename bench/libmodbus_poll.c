/* A libmodbus RTU master doing the live pass of the poll cycle over and over: 0x4700, 0x4708, 0x4770,
 * 0x4778, 0x4630 with eight registers, 0x481E and 0x4644 with one. It times a fixed number of reads
 * after a few warm-up passes and prints the rate.
 *
 *   krv_bench_libmodbus DEVICE BAUD PARITY(N|E|O) DATABITS STOPBITS TRANSACTIONS [WARMUP_PASSES]
 */
#include <errno.h>
#include <modbus.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static const struct {
    int reg;
    int count;
} kPass[] = {{0x4700, 8}, {0x4708, 8}, {0x4770, 8}, {0x4778, 8}, {0x4630, 8}, {0x481E, 1}, {0x4644, 1}};
enum { kPassLength = sizeof kPass / sizeof kPass[0] };

static double NowMs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

/* One read of the pass; the first failure is told, with its reason. */
static int Read(modbus_t* ctx, long i) {
    static int told = 0;
    uint16_t regs[8];
    const int reg = kPass[i % kPassLength].reg, count = kPass[i % kPassLength].count;
    const int got = modbus_read_registers(ctx, reg, count, regs);
    if (got == count) return 1;
    if (!told) {
        told = 1;
        fprintf(stderr, "read 0x%04X x %d: %s\n", reg, count,
                got < 0 ? modbus_strerror(errno) : "short reply");
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 7) {
        fprintf(stderr,
                "usage: %s DEVICE BAUD PARITY(N|E|O) DATABITS STOPBITS TRANSACTIONS [WARMUP_PASSES]\n",
                argv[0]);
        return 2;
    }
    const char* device = argv[1];
    const int baud = atoi(argv[2]);
    const char parity = argv[3][0];
    const int dataBits = atoi(argv[4]);
    const int stopBits = atoi(argv[5]);
    const long transactions = atol(argv[6]);
    const int warmupPasses = argc > 7 ? atoi(argv[7]) : 3;

    modbus_t* ctx = modbus_new_rtu(device, baud, parity, dataBits, stopBits);
    if (!ctx) {
        fprintf(stderr, "modbus_new_rtu: %s\n", modbus_strerror(errno));
        return 1;
    }
    modbus_set_slave(ctx, 1);
    modbus_set_response_timeout(ctx, 1, 0);
    if (modbus_connect(ctx) != 0) {
        fprintf(stderr, "modbus_connect %s: %s\n", device, modbus_strerror(errno));
        modbus_free(ctx);
        return 1;
    }
    /* A reply the last master on this terminal left unread would otherwise answer our first request,
     * and every reply after it would be one request behind, as krvset's own master avoids by clearing
     * the input when it opens the port. */
    modbus_flush(ctx);

    long errors = 0;
    for (int i = 0; i < warmupPasses * kPassLength; ++i)
        errors += Read(ctx, i) ? 0 : 1;
    const long warmupErrors = errors;
    errors = 0;
    const double start = NowMs();
    for (long i = 0; i < transactions; ++i)
        errors += Read(ctx, i) ? 0 : 1;
    const double elapsed = NowMs() - start;
    modbus_close(ctx);
    modbus_free(ctx);

    const double tps = 1000.0 * (double)transactions / elapsed;
    printf(
        "libmodbus %d %d%c%d RTU: %ld transactions in %.1f ms: %.1f per second (%ld errors, %ld in "
        "warm-up)\n",
        baud, dataBits, parity, stopBits, transactions, elapsed, tps, errors, warmupErrors);
    printf("RESULT label=libmodbus transactions=%ld elapsed_ms=%.3f tps=%.2f errors=%ld\n", transactions,
           elapsed, tps, errors);
    return errors == 0 ? 0 : 3;
}
