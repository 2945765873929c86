// The PID law of one channel, in the controller's terms: proportional band PB in degrees (100 % output
// over PB degrees of error), integral time TI and derivative time TD in seconds. Without an integral
// time (TI = 0) the PD offset stands in for the integral. The integral starts at the integral default
// moves only while the output is not pinned at a limit, so it cannot wind up. The derivative acts on the
// measurement through a lag of TD / 8, so a single noisy step cannot slam the output.
#pragma once

namespace krvsim {

struct PidTerms {
    double band = 30.0;            // PB, degrees
    double integralTime = 240.0;   // TI, s; 0 = PD control
    double derivativeTime = 60.0;  // TD, s
    double integralDefault = 0.0;  // IOFS, %
    double pdOffset = 0.0;         // PDOFS, %
};

class PidLoop {
public:
    void Reset(double integralDefault);
    // Manipulated value in percent, within low..high (negative values ask for cooling).
    double Update(double dt, double setValue, double measured, const PidTerms& terms, double low,
                  double high);

private:
    double integral_ = 0.0;
    double derivative_ = 0.0;
    double lastMeasured_ = 0.0;
    bool haveLast_ = false;
};

}  // namespace krvsim
