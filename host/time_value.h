// Host times: fractions of a frame number over a frame rate, reduced before they reach the host.
#pragma once

#include "host/host_api.h"

namespace host {

// Numerator over denominator as the host keeps them; zero is 0/1.
using TimeValue = EptTime;

// frame / rate with both rounded to whole magnitudes and reduced; the numerator carries the sign.
// A magnitude that rounds below 0.001, or one that is not finite, gives 0/1.
TimeValue MakeTime(double frame, double rate);

}  // namespace host
