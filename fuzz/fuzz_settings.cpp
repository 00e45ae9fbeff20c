// Fuzzes the settings file's reader (platform/posix/settings_file.h): any
// bytes read without fault, and what was read, written back, reads the same.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_file.h"
#include "platform/posix/settings_file.h"

namespace file = platform::settings_file;

namespace {

file::Contents readPath(const char* path) {
    file::Contents contents;
    std::FILE* stream = std::fopen(path, "rb");
    if (!stream) std::abort();
    if (!file::read(stream, contents)) std::abort();
    std::fclose(stream);
    return contents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const file::Contents first = readPath(fuzz::asFile(data, size));
    if (first.values.size() > file::kMaxValues) std::abort();
    const std::string text = file::text(first.values);
    const file::Contents again =
        readPath(fuzz::asFile(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (again.values != first.values || again.damaged) std::abort();
    return 0;
}
