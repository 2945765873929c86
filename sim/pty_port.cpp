/*
 * Opens a pseudo-terminal master, gives it the first line settings and later reads back what the
 * far end set. The master descriptor is the shared state: Open must succeed before Line or
 * DropUnread has a terminal to work on, and the destructor closes it.
 */
#include "pty_port.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace krvsim {

namespace {
struct BaudCode {
    int baud;
    speed_t code;
};
constexpr BaudCode kBauds[] = {{1200, B1200},   {2400, B2400},     {4800, B4800},
                               {9600, B9600},   {19200, B19200},   {38400, B38400},
                               {57600, B57600}, {115200, B115200}, {230400, B230400}};

speed_t CodeOf(int baud) {
    for (const auto& b : kBauds) {
        if (b.baud == baud) return b.code;
    }
    // A rate outside the table falls back to 38400 instead of failing Open.
    return B38400;
}

int BaudOf(speed_t code) {
    for (const auto& b : kBauds) {
        if (b.code == code) return b.baud;
    }
    return 0;
}
}  // namespace

PtyPort::~PtyPort() {
    if (master_ >= 0) close(master_);
}

bool PtyPort::Open(int baud, int stopBits, std::string* error) {
    // The error text is built before close, which may change errno; master_ goes back to -1 so the
    // destructor does not close it again.
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        if (master_ >= 0) close(master_);
        master_ = -1;
        return false;
    };
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0) return fail("posix_openpt");
    if (grantpt(master_) != 0) return fail("grantpt");
    if (unlockpt(master_) != 0) return fail("unlockpt");
    const char* name = ptsname(master_);
    if (!name) return fail("ptsname");
    // ptsname may reuse its buffer at the next call, so the name is copied.
    slavePath_ = name;
    // Settings made on the master apply to the slave: raw bytes, no echo, the controller's own line.
    termios tio{};
    if (tcgetattr(master_, &tio) != 0) return fail("tcgetattr");
    cfmakeraw(&tio);
    cfsetispeed(&tio, CodeOf(baud));
    cfsetospeed(&tio, CodeOf(baud));
    // cfmakeraw leaves CSTOPB alone, so it is set or cleared explicitly.
    if (stopBits == 2)
        tio.c_cflag |= CSTOPB;
    else
        tio.c_cflag &= ~CSTOPB;
    if (tcsetattr(master_, TCSANOW, &tio) != 0) return fail("tcsetattr");
    return true;
}

PeerLine PtyPort::Line() const {
    PeerLine line;
    termios tio{};
    // On failure the caller gets PeerLine's default values.
    if (tcgetattr(master_, &tio) != 0) return line;
    line.baud = BaudOf(cfgetospeed(&tio));
    line.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    line.framingKnown = false;
    return line;
}

void PtyPort::DropUnread() {
    tcflush(master_, TCOFLUSH);
}

}  // namespace krvsim
