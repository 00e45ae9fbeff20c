// A stand-in for the video encoder the capture starts, built as ffmpeg.exe
// for tests/wine/capture.sh: it opens every input named after "-i" as a
// file, as the encoder does, reads each to its end, and writes how many
// bytes each held to the last word, the output file, as "video AUDIO\n".
// Status 0 when every input could be read, else 1.
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::FILE*> inputs;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "-i") {
            std::FILE* f = std::fopen(argv[++i], "rb");
            if (!f) {
                std::fprintf(stderr, "fake encoder: cannot open %s\n", argv[i]);
                return 1;
            }
            inputs.push_back(f);
        }
    // One read at a time from each in turn, as an encoder interleaves them.
    std::vector<unsigned long long> counts(inputs.size(), 0);
    std::vector<bool> ended(inputs.size(), false);
    std::vector<char> buffer(1 << 16);
    for (size_t open = inputs.size(); open > 0;)
        for (size_t k = 0; k < inputs.size(); ++k) {
            if (ended[k]) continue;
            size_t n = std::fread(buffer.data(), 1, buffer.size(), inputs[k]);
            counts[k] += n;
            if (n == 0) {
                if (std::ferror(inputs[k])) std::fprintf(stderr, "fake encoder: input %zu: a read failed\n", k);
                ended[k] = true;
                --open;
            }
        }
    std::FILE* out = std::fopen(argv[argc - 1], "wb");
    if (!out) return 1;
    for (size_t k = 0; k < counts.size(); ++k) std::fprintf(out, k ? " %llu" : "%llu", counts[k]);
    std::fprintf(out, "\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
