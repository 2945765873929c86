// What a frame on the line means, in the operator's words: the request it is (read of a register
// block, write of one register), the reply (the values, the write's acknowledgement, an exception and
// its code), and the bytes as they went over the line. Secrets written to the controller and the
// level codes it returns are masked as in the diagnostic line. Pure: no port, no window.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/frame_record.h"

namespace krv {

// The unit bytes of a frame (address, function, data) without framing and checksum: ASCII pairs
// between ":" and the LRC, RTU bytes before the CRC. Empty when too short to hold a unit.
std::vector<uint8_t> FrameUnitBytes(const std::string& frame, bool ascii);

// Register of a read or write request, -1 when the frame is too short to tell.
int RequestRegister(const std::string& frame, bool ascii);

// Modbus exception code as text, e.g. 2 gives "02 非法数据地址".
QString ExceptionCodeText(int code);

// Meaning of a request frame ("读 0x4700 共 8 个", "写 0x1008 := 1000").
QString DescribeRequest(const std::string& frame, bool ascii);
// Meaning of what was collected for the request `request`.
QString DescribeReply(const std::string& request, const std::string& reply, bool ascii);
// Meaning of any record (request, reply, port event).
QString DescribeFrame(const FrameRecord& record);

// The bytes as shown: ASCII as text without its CR LF, RTU as hex bytes; masked like the diagnostics.
QString FrameBytesText(const FrameRecord& record);

// The outcome as the operator reads it ("接受", "超时", ...).
QString OutcomeText(FrameOutcome outcome);
QString DirectionText(FrameDirection direction);

}  // namespace krv
