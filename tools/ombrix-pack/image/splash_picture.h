// A PNG file turned into the splash picture an image carries
// (resources/splash_picture.h): decoded here, so that the launcher shows
// it as it is.
#pragma once
#include <string>

// True when bytes form a PNG picture no larger than
// OMBRIX_SPLASH_MAX_WIDTH x OMBRIX_SPLASH_MAX_HEIGHT; *picture then holds
// the resource's bytes: the header, then the pixels premultiplied, in
// blue, green, red, alpha order. Otherwise *why says what is wrong. A
// picture without alpha is opaque.
bool read_splash_png(const std::string& bytes, std::string* picture, std::string* why);
