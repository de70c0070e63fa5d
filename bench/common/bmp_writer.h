#pragma once
// Test pictures for the benchmarks: 24-bit bottom-up Windows bitmaps written
// byte by byte, so that a benchmark needs nothing but itself to make its input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

inline void put16(std::vector<unsigned char>& d, unsigned v) {
    d.push_back(v & 0xFF);
    d.push_back((v >> 8) & 0xFF);
}

inline void put32(std::vector<unsigned char>& d, std::uint32_t v) {
    put16(d, v & 0xFFFF);
    put16(d, v >> 16);
}

// Writes a w x h bitmap; pixel(x, y, rgb) gives each pixel's red, green and
// blue. Ends the program with a message when the file cannot be written.
template <typename F>
void writeBmp(const std::string& path, int w, int h, F pixel) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
    std::vector<unsigned char> d{'B', 'M'};
    put32(d, 54 + stride * h);
    put32(d, 0);
    put32(d, 54);
    put32(d, 40);
    put32(d, w);
    put32(d, h);
    put16(d, 1);
    put16(d, 24);
    put32(d, 0);
    put32(d, stride * h);
    put32(d, 2835);
    put32(d, 2835);
    put32(d, 0);
    put32(d, 0);
    for (int y = h - 1; y >= 0; --y) {
        const std::size_t start = d.size();
        for (int x = 0; x < w; ++x) {
            unsigned char rgb[3];
            pixel(x, y, rgb);
            d.push_back(rgb[2]);
            d.push_back(rgb[1]);
            d.push_back(rgb[0]);
        }
        while (d.size() - start < stride) d.push_back(0);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(d.data(), 1, d.size(), f) != d.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

}  // namespace bench
