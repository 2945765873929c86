#include "code_file.h"

#include <cctype>
#include <charconv>
#include <fstream>

namespace krvsim {

namespace {
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

std::optional<long long> ParseNumber(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

bool LoadCodeFile(const std::string& path, Codes& codes, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::string section;
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ":" + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string_view text = Trim(line);
        if (text.empty() || text.front() == ';' || text.front() == '#') continue;
        if (text.front() == '[') {
            section = Lower(Trim(text.substr(1, text.find(']') - 1)));
            continue;
        }
        const size_t eq = text.find('=');
        if (eq == std::string_view::npos) continue;
        // Other sections (the program's own, when reading its file) are none of ours.
        if (section != "controller" && section != "passwords") continue;
        const std::string key = Lower(Trim(text.substr(0, eq)));
        const auto value = ParseNumber(text.substr(eq + 1));
        if (!value) return fail("'" + key + "' is not a number");
        if (section == "controller") {
            if (*value < 0 || *value > 0xFFFF) return fail("'" + key + "' is not a 16-bit word");
            const auto word = static_cast<uint16_t>(*value);
            if (key == "unlockcode") codes.unlock = word;
            if (key == "restorecode") codes.restore = word;
            if (key == "clearadjustcode") codes.clearAdjust = word;
            if (key == "passwordresetcode") codes.passwordReset = word;
        } else if (section == "passwords" && key.size() == 6 && key[5] >= '1' && key[5] <= '8') {
            const int level = key[5] - '1';
            if (key.rfind("level", 0) == 0) {
                if (*value < 0 || *value > 9999) return fail("'" + key + "' must lie in 0..9999");
                codes.levelCodes[level] = static_cast<uint16_t>(*value);
            } else if (key.rfind("grant", 0) == 0) {
                if (*value < 0 || *value > 4) return fail("'" + key + "' must lie in 0..4");
                codes.levelGrants[level] = static_cast<int>(*value);
            }
        }
    }
    // A folder opens as a stream too, and its first read fails: no code was read from it.
    if (in.bad()) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    return true;
}

}  // namespace krvsim
