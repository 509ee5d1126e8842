/* The splash picture as a launcher image carries it (ombrix-pack --splash):
 * resource RT_RCDATA OMBRIX_SPLASH_RESOURCE_ID, language neutral, holding
 * a header of four 32-bit little-endian numbers (OMBRIX_SPLASH_MAGIC, the
 * width, the height, 0) and then width * height pixels, rows from the top,
 * each pixel the bytes blue, green, red, alpha with the colours already
 * multiplied by alpha: the form a 32-bit top-down DIB section takes and the
 * layered window draws as it is, so the launcher decodes nothing. The
 * packer writes it, the splash launcher reads it (process/splash_window.h).
 * Plain C preprocessor, read by C++ on both sides. */
#ifndef OMBRIX_SPLASH_PICTURE_H
#define OMBRIX_SPLASH_PICTURE_H

#define OMBRIX_SPLASH_RESOURCE_ID 1
#define OMBRIX_SPLASH_MAGIC 0x4c505342u /* "BSPL" */
#define OMBRIX_SPLASH_HEADER_BYTES 16

/* No picture larger than a common screen. */
#define OMBRIX_SPLASH_MAX_WIDTH 1920
#define OMBRIX_SPLASH_MAX_HEIGHT 1080

#endif
