// The krvsim program's end of a pseudo-terminal. The program on the other side opens the slave path
// as its serial port. The kernel keeps the baud rate and stop bits it sets there (data bits and parity
// are forced to 8N1 on a pty), and the master reads them back with tcgetattr.
// While no one holds the slave open the master reports a hang-up; the caller waits without polling
// the master and drops what it had not yet sent.
#pragma once

#include <string>

#include "controller.h"

namespace krvsim {

class PtyPort {
public:
    PtyPort() = default;
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;
    ~PtyPort();

    // Opens the master in raw mode, non-blocking, with the given line as the slave's first settings.
    bool Open(int baud, int stopBits, std::string* error);
    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }
    // The line as the far end set it.
    PeerLine Line() const;
    // Replies the far end never read, so that the next one to open the port does not find them.
    void DropUnread();

private:
    int master_ = -1;
    std::string slavePath_;
};

}  // namespace krvsim
