// screenRect: the parameter string of the effects the script places by
// fractions of the output ("set_viewport"), in the current driver's pixels.
#pragma once

// "%u %u %u %u": currentDriver's width * a, width * b, height * c,
// height * d, each truncated towards zero. One static buffer, overwritten
// by every call (0 0 0 0 without a driver).
const char* screenRect(float a, float b, float c, float d);
