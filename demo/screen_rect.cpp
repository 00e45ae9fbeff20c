// screenRect: fractions of the output turned into the current driver's
// pixels (kernel/os.h's currentDriver), for the script's viewport steps.
#include "demo/screen_rect.h"

#include <cstdio>

#include "kernel/os.h"

const char* screenRect(float a, float b, float c, float d) {
    static char buffer[64];
    const float width = currentDriver ? float(currentDriver->width) : 0.0f;
    const float height = currentDriver ? float(currentDriver->height) : 0.0f;
    // Negative sizes or fractions would not convert; they clamp to 0.
    auto truncated = [](float product) { return product > 0.0f ? unsigned(product) : 0u; };
    std::snprintf(buffer, sizeof buffer, "%u %u %u %u", truncated(width * a), truncated(width * b),
                  truncated(height * c), truncated(height * d));
    return buffer;
}
