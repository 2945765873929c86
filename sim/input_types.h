// The sensor inputs the controller knows (index = input-type register value) and the span each can
// measure, in tenths of a degree Celsius. A channel's input range (RangeLo..RangeHi) lies inside it.
#pragma once

namespace krvsim {

struct SensorSpan {
    int lowTenths;
    int highTenths;
};

constexpr int kInputTypeCount = 15;  // K J T E N R S B L U Txk JPt100 Pt100 Ni120 Cu50

// The span of an input type; an index out of range gives the K thermocouple's.
SensorSpan SpanOf(int inputType);

}  // namespace krvsim
