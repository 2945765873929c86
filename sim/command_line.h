// The krvsim program's options (see docs/krvsim.md and Usage()).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "options.h"

namespace krvsim {

struct CommandLine {
    Options options;
    std::string linkPath;          // --link: a symbolic link to the pseudo-terminal
    std::string defaultsPath;      // --defaults: the code file; empty = beside the program
    double durationSeconds = 0.0;  // --duration: stop by itself; 0 = run until a signal
    bool log = false;              // --log: frame log on stderr
    bool quiet = false;            // --quiet: no summary line
    bool help = false;
    bool version = false;                            // --version: print "krvsim VERSION" and stop
    std::vector<std::pair<int, uint16_t>> statuses;  // --status CH=CODE

    // Codes given on the command line; they win over the code file.
    std::optional<uint16_t> unlock, restore, clearAdjust, passwordReset;
    std::optional<std::array<uint16_t, 8>> levelCodes;
    std::optional<std::array<int, 8>> levelGrants;

    void ApplyCodeOverrides(Codes& codes) const;
};

// nullopt with a reason in *error for an unknown option or a bad value.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error);
std::string Usage();
std::string VersionText();  // "krvsim 1.0.0"

}  // namespace krvsim
