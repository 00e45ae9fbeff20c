// bench/hostile: what hostile files cost the asset readers, in time and
// memory. It makes the files itself in a folder (the 4 GiB ones as holes,
// so they take no disk), then reads each in a child process and prints the
// child's wall time, its CPU time (user + system, the steadier figure on a
// busy machine) and peak resident memory (ru_maxrss) with the verdict.
//
//   hostile [DIR]          make the files in DIR (/tmp/quillon-hostile) and measure
//   hostile --make DIR     only make them (to measure another build's tool on them)
//
// The files: a 3DS of 65535 empty material chunks (393 KB); 4 GiB of zeros
// named .3ds, .bmp, .tga and .jpg; a flat 4096 x 4096 grey progressive JPEG
// of 694 scans (one DC scan, then every AC coefficient alone, refined bit
// by bit); a 4 GiB binary spline file that announces 2^31 - 1 paths; two
// JPEGs of a 32 x 32 picture whose headers claim 8192 x 8192 (progressive)
// and 8192 x 8192 (baseline), a few hundred bytes each.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "modules/Loader3DS/scene3ds.h"
#include "modules/image.h"
#include "modules/picture.h"
#include "modules/spline_path.h"
#include "tests/support/asset_bytes.h"

using namespace test;

namespace {

bool hole(const std::string& path, const Bytes& head, off_t size) {
    return writeBytes(path, head) && truncate(path.c_str(), size) == 0;
}

bool make(const std::string& dir) {
    mkdir(dir.c_str(), 0755);
    Bytes editor;
    for (int i = 0; i < 65535; ++i) editor += chunk(0xAFFF, "");
    bool ok = writeBytes(dir + "/materials.3ds", chunk(0x4D4D, chunk(0x3D3D, editor)));
    for (const char* ext : {"3ds", "bmp", "tga", "jpg"}) ok = ok && hole(dir + "/zeros." + ext, "", off_t(4) << 30);
    ok = ok && hole(dir + "/zeros.bspl", le32(0x7FFFFFFF), off_t(4) << 30);
    struct stat st;
    if (stat((dir + "/scans.jpg").c_str(), &st) != 0) ok = ok && writeProgressiveJpeg(dir + "/scans.jpg", 4096, 4096, 694);
    ok = ok && writeJpegClaiming(dir + "/claims.jpg", 8192, 8192, true);
    ok = ok && writeJpegClaiming(dir + "/claimsbase.jpg", 8192, 8192, false);
    return ok;
}

// The reader's verdict in a few words; runs in the child.
std::string read(const std::string& path) {
    std::string ext = path.substr(path.rfind('.') + 1);
    if (ext == "3ds") {
        Scene3DS* scene = createScene3DS(path.c_str(), true, true, true);
        std::string verdict = scene ? "read, " + std::to_string(scene->materialCount()) + " materials"
                                    : std::string("refused: ") + scene3DSFailure();
        delete scene;
        return verdict;
    }
    if (ext == "jpg") {
        RgbPicture* picture = loadJpeg(path.c_str());
        std::string verdict = picture ? "read" : std::string("refused: ") + jpegFailure();
        freePicture(picture);
        return verdict;
    }
    if (ext == "bspl") {
        SplineReadReport report;
        SplinePathList list = readSplinePathsBinary(path.c_str(), &report);
        return std::to_string(list.size()) + " paths" + (report.complete ? "" : ", breaks off");
    }
    FILE* stream = std::fopen(path.c_str(), "rb");
    if (!stream) return "does not open";
    Image image;
    ErrorCode code = ext == "bmp" ? image.readBmp(stream) : image.readTga(stream);
    std::fclose(stream);
    const char* text = errorText(code);
    return code == Ok ? "read" : std::string("refused: ") + (text ? text : "?");
}

void measure(const std::string& path) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        std::string verdict = read(path);
        if (write(pipeFds[1], verdict.data(), verdict.size()) < 0) _exit(1);
        _exit(0);
    }
    close(pipeFds[1]);
    char text[512] = {};
    ssize_t got = 0, n;
    while ((n = ::read(pipeFds[0], text + got, sizeof text - 1 - size_t(got))) > 0) got += n;
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const char* name = std::strrchr(path.c_str(), '/') + 1;
    double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    struct stat st {};
    stat(path.c_str(), &st);
    std::printf("%-14s %10lld %8.3f s %8.3f s %8.1f MB  %s\n", name, (long long)st.st_size, seconds, cpu,
                double(usage.ru_maxrss) / 1024.0,
                WIFEXITED(status) ? text : "killed by a signal");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) return make(argv[2]) ? 0 : 1;
    std::string dir = argc >= 2 ? argv[1] : "/tmp/quillon-hostile";
    if (!make(dir)) {
        std::fprintf(stderr, "hostile: cannot make the files in %s\n", dir.c_str());
        return 1;
    }
    std::printf("%-14s %10s %10s %10s %11s  %s\n", "file", "bytes", "wall", "CPU", "peak RSS", "verdict");
    for (const char* name : {"materials.3ds", "zeros.3ds", "zeros.bmp", "zeros.tga", "zeros.jpg", "scans.jpg",
                             "claims.jpg", "claimsbase.jpg", "zeros.bspl"})
        measure(dir + "/" + name);
    return 0;
}
