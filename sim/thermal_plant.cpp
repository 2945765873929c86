/*
 * Models a temperature that approaches a target set by heating and cooling with a first-order lag.
 */
#include "thermal_plant.h"

#include <algorithm>
#include <cmath>

namespace krvsim {

ThermalPlant::ThermalPlant(double ambient, double heaterGain, double coolerGain, double timeConstant)
    : ambient_(ambient),
      heaterGain_(heaterGain),
      coolerGain_(coolerGain),
      timeConstant_(std::max(timeConstant, 1.0)),
      temperature_(ambient) {}

void ThermalPlant::Step(double dt, double heat, double cool) {
    if (dt <= 0) return;
    heat = std::clamp(heat, 0.0, 1.0);
    cool = std::clamp(cool, 0.0, 1.0);
    const double target = ambient_ + heaterGain_ * heat - coolerGain_ * cool;
    // The exact solution for constant inputs, so ten steps of 1 s match one of 10 s.
    temperature_ = target + (temperature_ - target) * std::exp(-dt / timeConstant_);
}

}  // namespace krvsim
