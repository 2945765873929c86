// CheckReply on arbitrary RTU replies to a request the input names (check_reply_fuzz.h).
#include <cstddef>
#include <cstdint>

#include "check_reply_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    krv::fuzz::CheckOne(data, size, /*ascii=*/false);
    return 0;
}
