// Draws the project's default icon and writes it as a Windows .ico file:
//   make_icon OUTPUT.ico
// Nine images, in the order the launcher's icon group lists them: 16, 24,
// 32, 48, 64, 72, 96 and 128 pixels as 32-bit BGRA bitmaps with an AND mask,
// then 256 pixels as PNG. The logo is an eclipse (a bright disc with a
// shadow disc over it) on a rounded square, drawn from distance functions so
// that every size is anti-aliased without any scaling. The output is the
// same byte for byte on every run, so the committed ombrix.ico can be checked
// against a fresh one.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> bytes;

// Straight (not premultiplied) RGBA, top row first.
struct rgba_image {
    int size;
    // size * size * 4 bytes, four per pixel.
    std::vector<uint8_t> pixels;
};

struct colour {
    double r, g, b, a;
};

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Share of a pixel covered by a shape whose signed distance (in pixels,
// negative inside) at the pixel centre is d.
double coverage(double d) { return clamp01(0.5 - d); }

// Signed distance from (x, y) to a disc's edge: negative inside, zero on the circle.
double disc_distance(double x, double y, double cx, double cy, double r) {
    return sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r;
}

// Folds the point into one quadrant of a square centred at (c, c). q is its offset from the inner
// square that the corner arcs of radius r are centred on. Outside, the length of the positive
// parts measures to that square; inside, the larger negative part does. Subtracting r rounds the
// corners.
double rounded_square_distance(double x, double y, double c, double half, double r) {
    double qx = fabs(x - c) - (half - r);
    double qy = fabs(y - c) - (half - r);
    double ox = qx > 0 ? qx : 0;
    double oy = qy > 0 ? qy : 0;
    double inside = qx > qy ? qx : qy;
    return sqrt(ox * ox + oy * oy) + (inside < 0 ? inside : 0) - r;
}

// Premultiplied "source over destination".
colour over(colour dst, colour src_straight, double cover) {
    // The source's alpha is scaled by the partial cover, so edge pixels blend the colour
    // proportionally.
    double a = src_straight.a * cover;
    return {src_straight.r * a + dst.r * (1 - a), src_straight.g * a + dst.g * (1 - a),
            src_straight.b * a + dst.b * (1 - a), a + dst.a * (1 - a)};
}

colour mix(colour a, colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Rounds to nearest after clamping, so 0.5 becomes 128 and values outside 0..1 saturate.
uint8_t to_byte(double v) { return (uint8_t)lround(clamp01(v) * 255.0); }

rgba_image draw_logo(int size) {
    rgba_image image{size, std::vector<uint8_t>((size_t)size * size * 4)};
    double s = size;
    // Small sizes get a relatively thinner margin so the tile fills the cell.
    double margin = size <= 24 ? 0.5 : s * 0.04;
    double half = s / 2 - margin;
    double corner = s * 0.22;
    const colour top_left = {0.22, 0.33, 0.82, 1};
    const colour bottom_right = {0.09, 0.12, 0.36, 1};
    const colour sun = {1.00, 0.80, 0.30, 1};
    const colour halo = {1.00, 0.87, 0.52, 1};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Shapes are sampled at the pixel centre, which matches coverage's half-pixel offset.
            double px = x + 0.5, py = y + 0.5;
            colour out = {0, 0, 0, 0};
            double tile = coverage(rounded_square_distance(px, py, s / 2, half, corner));
            // The gradient runs along the diagonal: t is 0 at the top-left corner, 0.5 at the
            // centre and nearly 1 at the bottom-right.
            colour fill = mix(top_left, bottom_right, clamp01((px + py) / (2 * s)));
            out = over(out, fill, tile);
            // The halo ring is what keeps the shape readable at 16 pixels.
            double ring_half_width = s * 0.022 > 0.45 ? s * 0.022 : 0.45;
            // The absolute distance to a circle of radius 0.31s, minus a half width, is a band
            // around that circle. Example: at 16 pixels 0.022s is 0.352, so the 0.45 floor makes
            // the ring 0.9 pixels wide.
            double ring = fabs(disc_distance(px, py, s * 0.5, s * 0.5, s * 0.31)) - ring_half_width;
            // The shadow disc sits up and to the right of the body, so body * (1 - shadow) leaves
            // a crescent.
            double shadow = coverage(disc_distance(px, py, s * 0.60, s * 0.40, s * 0.25));
            double body = coverage(disc_distance(px, py, s * 0.5, s * 0.5, s * 0.28));
            out = over(out, halo, coverage(ring) * 0.85 * tile);
            // Both layers are multiplied by the tile's cover, so nothing is drawn past the rounded
            // square's edge.
            out = over(out, sun, body * (1 - shadow) * tile);
            uint8_t* p = &image.pixels[((size_t)y * size + x) * 4];
            double a = out.a;
            // Undoes the premultiplication from over, since the images are stored straight. A
            // fully transparent pixel is stored as black.
            p[0] = to_byte(a > 0 ? out.r / a : 0);
            p[1] = to_byte(a > 0 ? out.g / a : 0);
            p[2] = to_byte(a > 0 ? out.b / a : 0);
            p[3] = to_byte(a);
        }
    }
    return image;
}

// Little-endian, as the ICO directory and BITMAPINFOHEADER need.
void put_u16(bytes& out, uint32_t v) {
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

void put_u32(bytes& out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// Big-endian, as PNG chunk lengths, sizes and CRCs need.
void put_u32_big(bytes& out, uint32_t v) {
    out.push_back((uint8_t)(v >> 24));
    out.push_back((uint8_t)(v >> 16));
    out.push_back((uint8_t)(v >> 8));
    out.push_back((uint8_t)v);
}

// Bottom-up rows, BITMAPINFOHEADER with the height doubled for the mask.
bytes encode_dib(const rgba_image& image) {
    int n = image.size;
    // One mask bit per pixel, with rows padded to 32 bits. Example: 24 pixels give 4 bytes per
    // row, and 48 give 8.
    size_t mask_stride = ((size_t)(n + 31) / 32) * 4;
    bytes out;
    put_u32(out, 40);
    put_u32(out, (uint32_t)n);
    // The height is doubled because icon DIBs stack the colour rows and the mask rows.
    put_u32(out, (uint32_t)n * 2);
    put_u16(out, 1);
    put_u16(out, 32);
    put_u32(out, 0);
    // Example: 16 pixels give 1024 colour bytes plus 16 mask rows of 4 bytes, 1088 in all.
    put_u32(out, (uint32_t)((size_t)n * n * 4 + mask_stride * n));
    // The two resolutions and the two colour counts are all zero.
    for (int i = 0; i < 4; ++i) put_u32(out, 0);
    for (int y = n - 1; y >= 0; --y) {
        for (int x = 0; x < n; ++x) {
            const uint8_t* p = &image.pixels[((size_t)y * n + x) * 4];
            // Stored RGBA becomes the DIB's BGRA order.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    }
    for (int y = n - 1; y >= 0; --y) {
        bytes row(mask_stride, 0);
        for (int x = 0; x < n; ++x)
            if (image.pixels[((size_t)y * n + x) * 4 + 3] == 0) row[x / 8] |= (uint8_t)(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Bitwise CRC-32 with the reflected polynomial PNG uses. 0u - (crc & 1) is all ones when the low
// bit is set, so the polynomial is XORed in without a branch.
uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// zlib's checksum, with both sums taken modulo 65521. It is stored after the deflate stream.
uint32_t adler32(const bytes& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// Deflate with the fixed Huffman code and a greedy LZ77 match search: far
// smaller than stored blocks on a drawing like this one, and a fraction of
// the code a dynamic-Huffman encoder needs.
struct bit_writer {
    bytes out;
    uint32_t buffer = 0;
    int count = 0;
    void put(uint32_t value, int bits) {
        // Deflate packs bits from the least significant end, so new bits go above those still
        // buffered, and whole bytes leave from the bottom.
        buffer |= value << count;
        count += bits;
        while (count >= 8) {
            out.push_back((uint8_t)buffer);
            buffer >>= 8;
            count -= 8;
        }
    }
    // Huffman codes go most significant bit first.
    void put_code(uint32_t code, int bits) {
        uint32_t reversed = 0;
        for (int i = 0; i < bits; ++i) reversed |= ((code >> i) & 1) << (bits - 1 - i);
        put(reversed, bits);
    }
    void flush() {
        // The last partial byte goes out with zero bits above the data.
        if (count > 0) out.push_back((uint8_t)buffer);
        buffer = 0;
        count = 0;
    }
};

void put_literal_or_length(bit_writer& w, int symbol) {
    // The fixed code table: literals 0-143 take 8 bits from 0x30, 144-255 take 9 from 0x190,
    // 256-279 take 7 from 0, and 280-287 take 8 from 0xC0. Example: byte 65 is code 0x71 in 8
    // bits.
    if (symbol < 144) w.put_code(0x30 + symbol, 8);
    else if (symbol < 256) w.put_code(0x190 + symbol - 144, 9);
    else if (symbol < 280) w.put_code(symbol - 256, 7);
    else w.put_code(0xC0 + symbol - 280, 8);
}

const int length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int distance_base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                               33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void put_match(bit_writer& w, int length, int distance) {
    int li = 28;
    while (length_base[li] > length) --li;
    put_literal_or_length(w, 257 + li);
    w.put((uint32_t)(length - length_base[li]), length_extra[li]);
    int di = 29;
    while (distance_base[di] > distance) --di;
    // Distance codes are plain 5-bit codes in the fixed scheme. Example: distance 4, one pixel
    // back, is code 3 with no extra bits.
    w.put_code((uint32_t)di, 5);
    w.put((uint32_t)(distance - distance_base[di]), distance_extra[di]);
}

bytes deflate_fixed(const bytes& data) {
    // 32768 is deflate's largest distance. max_chain caps how many earlier positions are compared
    // for each position.
    const int window = 32768, hash_size = 1 << 15, max_chain = 64;
    // head holds the newest position for each hash. previous links each position to the older one
    // with the same hash.
    std::vector<int> head(hash_size, -1), previous(data.size(), -1);
    auto hash_at = [&](size_t i) {
        // Reads three bytes, so it is only called where i + 2 is inside the data.
        return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & (hash_size - 1);
    };
    bit_writer w;
    w.put(1, 1);  // final block
    w.put(1, 2);  // fixed Huffman
    size_t i = 0;
    auto insert = [&](size_t at) {
        // Positions with fewer than three bytes left can't start a match and are not indexed.
        if (at + 2 >= data.size()) return;
        int h = hash_at(at);
        previous[at] = head[h];
        head[h] = (int)at;
    };
    while (i < data.size()) {
        int best_length = 0, best_distance = 0;
        if (i + 2 < data.size()) {
            int candidate = head[hash_at(i)];
            for (int chain = 0; candidate >= 0 && chain < max_chain; ++chain) {
                int distance = (int)(i - candidate);
                // The chain runs newest first, so once one candidate is too far back, every later
                // one is too.
                if (distance > window) break;
                int length = 0;
                // The match may run past i into bytes it is copying, which deflate allows, so a
                // run of one repeated pixel becomes a single long match.
                while (length < 258 && i + length < data.size() &&
                       data[candidate + length] == data[i + length])
                    ++length;
                if (length > best_length) {
                    best_length = length;
                    best_distance = distance;
                }
                candidate = previous[candidate];
            }
        }
        // Deflate's shortest match is 3, so shorter ones become literals.
        if (best_length >= 3) {
            put_match(w, best_length, best_distance);
            // Each covered position is indexed so that later matches can refer back into this one.
            for (int k = 0; k < best_length; ++k) insert(i + k);
            i += best_length;
        } else {
            put_literal_or_length(w, data[i]);
            insert(i);
            ++i;
        }
    }
    // Symbol 256 ends the block.
    put_literal_or_length(w, 256);
    w.flush();
    return w.out;
}

// The CRC covers the type and the body but not the length.
void put_png_chunk(bytes& out, const char* type, const bytes& body) {
    put_u32_big(out, (uint32_t)body.size());
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put_u32_big(out, crc32(&out[start], out.size() - start));
}

uint8_t paeth(int a, int b, int c) {
    // Predicts from whichever neighbour is closest to a + b - c. Ties go to a first, then to b.
    int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
    if (pa <= pb && pa <= pc) return (uint8_t)a;
    return (uint8_t)(pb <= pc ? b : c);
}

// Each row gets the filter whose output has the smallest sum of absolute
// values, the usual heuristic; it turns the gradient into long runs.
bytes filter_rows(const rgba_image& image) {
    size_t stride = (size_t)image.size * 4;
    bytes raw;
    bytes zero(stride, 0);
    for (int y = 0; y < image.size; ++y) {
        const uint8_t* row = &image.pixels[y * stride];
        // The first row predicts from a row of zeros, as PNG defines.
        const uint8_t* up = y > 0 ? &image.pixels[(y - 1) * stride] : zero.data();
        bytes best;
        long best_score = -1;
        for (int filter = 0; filter < 5; ++filter) {
            bytes candidate(1, (uint8_t)filter);
            long score = 0;
            for (size_t i = 0; i < stride; ++i) {
                // a and c are the same channel one pixel to the left, 4 bytes back, so they are 0
                // in the first pixel.
                int a = i >= 4 ? row[i - 4] : 0, b = up[i], c = i >= 4 ? up[i - 4] : 0;
                int predicted = filter == 0 ? 0
                              : filter == 1 ? a
                              : filter == 2 ? b
                              : filter == 3 ? (a + b) / 2
                                            : paeth(a, b, c);
                // The difference wraps modulo 256, as the PNG filters define.
                uint8_t v = (uint8_t)(row[i] - predicted);
                candidate.push_back(v);
                // Bytes are scored as signed distances from zero, so 255 counts as 1.
                score += v < 128 ? v : 256 - v;
            }
            // Only a strictly smaller score wins, so a tie keeps the lower filter number.
            if (best_score < 0 || score < best_score) {
                best_score = score;
                best = candidate;
            }
        }
        raw.insert(raw.end(), best.begin(), best.end());
    }
    return raw;
}

bytes encode_png(const rgba_image& image) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bytes out(signature, signature + 8);
    bytes header;
    put_u32_big(header, (uint32_t)image.size);
    put_u32_big(header, (uint32_t)image.size);
    header.push_back(8);  // bits per channel
    header.push_back(6);  // RGBA
    // Compression, filter method and interlace are all 0, the only standard deflate method and no
    // interlacing.
    header.push_back(0);
    header.push_back(0);
    header.push_back(0);
    put_png_chunk(out, "IHDR", header);
    bytes raw = filter_rows(image);
    // zlib header: deflate with a 32K window and the fastest-level hint. Its check bits make the
    // pair divisible by 31.
    bytes zlib = {0x78, 0x01};
    bytes compressed = deflate_fixed(raw);
    zlib.insert(zlib.end(), compressed.begin(), compressed.end());
    // The Adler-32 sum covers the filtered, uncompressed bytes.
    put_u32_big(zlib, adler32(raw));
    put_png_chunk(out, "IDAT", zlib);
    put_png_chunk(out, "IEND", bytes());
    return out;
}

bytes build_icon_file() {
    const int sizes[9] = {16, 24, 32, 48, 64, 72, 96, 128, 256};
    std::vector<bytes> images;
    for (int size : sizes) {
        rgba_image image = draw_logo(size);
        // Only the 256-pixel image is PNG. The DIB sizes carry their mask.
        images.push_back(size == 256 ? encode_png(image) : encode_dib(image));
    }
    bytes out;
    put_u16(out, 0);
    put_u16(out, 1);  // icon, not cursor
    put_u16(out, 9);
    // The first image follows the 6-byte header and nine 16-byte directory entries, at offset 150.
    uint32_t offset = 6 + 16 * 9;
    for (int i = 0; i < 9; ++i) {
        // A width or height byte of 0 means 256.
        out.push_back((uint8_t)(sizes[i] == 256 ? 0 : sizes[i]));
        out.push_back((uint8_t)(sizes[i] == 256 ? 0 : sizes[i]));
        out.push_back(0);  // no palette
        out.push_back(0);
        // One colour plane, 32 bits per pixel.
        put_u16(out, 1);
        put_u16(out, 32);
        put_u32(out, (uint32_t)images[i].size());
        put_u32(out, offset);
        offset += (uint32_t)images[i].size();
    }
    for (const bytes& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace

// Exit code 2 is a usage error, and 1 is a file that can't be created or written.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_icon OUTPUT.ico\n");
        return 2;
    }
    bytes icon = build_icon_file();
    FILE* file = fopen(argv[1], "wb");
    if (!file) {
        fprintf(stderr, "error: cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = fwrite(icon.data(), 1, icon.size(), file) == icon.size();
    // fclose is checked too, because buffered write errors may only surface there.
    ok = fclose(file) == 0 && ok;
    if (!ok) {
        fprintf(stderr, "error: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
