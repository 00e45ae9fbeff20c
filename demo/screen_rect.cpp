// screenRect: fractions of the screen turned into pixels, for the script's
// viewport steps.
#include "demo/screen_rect.h"

#include <cstdio>

std::string screenRect(const ScreenRect& rect, int32_t width, int32_t height) {
    const float w = float(width), h = float(height);
    // Negative sizes or fractions would not convert; they clamp to 0.
    auto truncated = [](float product) { return product > 0.0f ? unsigned(product) : 0u; };
    char text[64];
    std::snprintf(text, sizeof text, "%u %u %u %u", truncated(w * rect.a), truncated(w * rect.b),
                  truncated(h * rect.c), truncated(h * rect.d));
    return text;
}
