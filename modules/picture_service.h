// The picture service a driver offers beside its output: image objects
// (modules/image.h) made by two makers and filled by three loaders. A driver
// implements it by deriving from PictureService next to Driver (kernel/os.h);
// the defaults serve any driver, and a driver overrides a maker to hand out
// its own kind of image, which the loaders then use too.
#pragma once
#include <cstdint>

#include "kernel/error.h"

class Image;

class PictureService {
public:
    virtual ~PictureService() = default;

    // A new empty StoredImage; null when memory runs out.
    virtual Image* createImage();
    // Made by createImage and loaded; the out argument changes only on Ok.
    // Failed when the maker gives nothing.
    virtual ErrorCode loadImage(const char* directory, const char* file, Image** image);
    virtual ErrorCode loadImageResized(const char* directory, const char* file, Image** image, int32_t width,
                                       int32_t height);
    // A new SurfaceImage; null when memory runs out.
    virtual Image* createSurface();
    // As loadImage, with the object made by createSurface.
    virtual ErrorCode loadSurface(const char* directory, const char* file, Image** image);
};
