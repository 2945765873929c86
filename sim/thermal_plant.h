// The heated mass of one channel: a first-order lag towards the temperature that the heating and
// cooling power would hold, with the loss to ambient built in:
//   dT/dt = (ambient + heaterGain * heat - coolerGain * cool - T) / timeConstant
// Each step is solved exactly for constant power, so long steps stay stable.
#pragma once

namespace krvsim {

class ThermalPlant {
public:
    ThermalPlant(double ambient, double heaterGain, double coolerGain, double timeConstant);

    // heat and cool are fractions 0..1 of full power, dt in seconds.
    void Step(double dt, double heat, double cool);

    double Temperature() const { return temperature_; }
    void SetTemperature(double celsius) { temperature_ = celsius; }
    double Ambient() const { return ambient_; }
    double HeaterGain() const { return heaterGain_; }
    double TimeConstant() const { return timeConstant_; }

private:
    double ambient_;
    double heaterGain_;
    double coolerGain_;
    double timeConstant_;
    double temperature_;
};

}  // namespace krvsim
