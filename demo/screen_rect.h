// screenRect: the parameter string of the effects the script places by
// fractions of the screen ("set_viewport"), in pixels.
#pragma once
#include <cstdint>
#include <string>

#include "demo/script.h"

// "%u %u %u %u": width * a, width * b, height * c, height * d, each
// truncated towards zero (a negative product gives 0).
std::string screenRect(const ScreenRect& rect, int32_t width, int32_t height);
