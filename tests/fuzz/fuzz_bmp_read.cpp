// The bitmap readers on any bytes. Every reading of one file must agree:
// - from memory and from the file: the same picture or the same error;
// - the preview: the same error as the full reading; in a box the picture fits,
//   exactly the full picture's colours; in a small box, a picture within it;
// - the plain 24-bit reader of varnel-fx: a file it takes holds exactly the
//   pixels of the full reading, and one it finds too large is one the full
//   reading refuses with the same message (other files it hands to the full
//   reader, so there is nothing to compare);
// - writing the picture and reading it again keeps its colours and its kind
//   (palette or not).
#include <QImage>
#include <QString>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "graphics/bitmap.h"
#include "graphics/bmp_io.h"
#include "graphics/pixels/bmp24_file.h"
#include "graphics/pixels/pixel_budget.h"

namespace {

using namespace varnel;

constexpr std::size_t kMaxInput = 1 << 16;
// An RLE stream of a few bytes may describe a picture of millions of pixels.
// Beyond this many (but within the pixel budget, whose refusal costs nothing)
// an input is skipped, so that every run stays quick.
constexpr std::uint64_t kMaxPixels = 1 << 20;

std::uint32_t le(const std::uint8_t* p, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// The picture size the header claims, when there is one to read.
std::optional<std::uint64_t> claimedPixels(const std::uint8_t* d, std::size_t size) {
    if (size < 26 || d[0] != 'B' || d[1] != 'M') return std::nullopt;
    if (le(d + 14, 4) == 12) return std::uint64_t(le(d + 18, 2)) * le(d + 20, 2);
    const std::int64_t w = static_cast<std::int32_t>(le(d + 18, 4)), h = static_cast<std::int32_t>(le(d + 22, 4));
    return std::uint64_t(w < 0 ? -w : w) * std::uint64_t(h < 0 ? -h : h);
}

template <class T>
struct Outcome {
    std::optional<T> value;
    std::string error;
};

template <class F>
auto attempt(F&& f) -> Outcome<decltype(f())> {
    Outcome<decltype(f())> out;
    try {
        out.value = f();
    } catch (const std::exception& e) {
        out.error = e.what();
        if (out.error.empty()) out.error = "(an error without a message)";
    }
    return out;
}

std::string sizeText(QSize s) { return std::to_string(s.width()) + " x " + std::to_string(s.height()); }

template <class A, class B>
void sameDecision(const Outcome<A>& a, const Outcome<B>& b, const std::string& what) {
    if (a.error != b.error)
        fuzz::fault(what + ": \"" + (a.error.empty() ? "accepted" : a.error) + "\" against \"" +
                    (b.error.empty() ? "accepted" : b.error) + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return -1;
    if (const auto pixels = claimedPixels(data, size); pixels && *pixels > kMaxPixels && *pixels <= kPixelBudget)
        return -1;

    fuzz::Scratch& scratch = fuzz::Scratch::get();
    const auto file = scratch.path("input.bmp");
    fuzz::writeFile(file, data, size);
    const QString path = QString::fromStdString(file.string());

    const auto full = attempt([&] { return bmp::readBytes(data, size); });
    const auto fromFile = attempt([&] { return bmp::readFile(path); });
    sameDecision(full, fromFile, "reading from memory and from the file differ");
    if (full.value) {
        fuzz::expect(full.value->format == fromFile.value->format && full.value->image == fromFile.value->image,
                     "reading from memory and from the file give different pictures");
    }
    const QImage picture = full.value ? full.value->image : QImage();

    // A box the picture fits in: the preview shows every pixel as it is.
    const auto whole = attempt([&] { return bmp::readPreview(path, QSize(1 << 30, 1 << 30)); });
    sameDecision(full, whole, "the preview and the full reading differ");
    if (whole.value && !picture.isNull()) {
        fuzz::expect(whole.value->size == picture.size(), "the preview gives the size " + sizeText(whole.value->size) +
                                                              " for a picture of " + sizeText(picture.size()));
        fuzz::expect(whole.value->image == picture.convertToFormat(QImage::Format_RGB32),
                     "the preview of a picture that fits its box differs from the picture");
    }
    const QSize box(7, 5);
    const auto small = attempt([&] { return bmp::readPreview(path, box); });
    sameDecision(full, small, "the preview in a small box and the full reading differ");
    if (small.value && !picture.isNull()) {
        const QSize shown = small.value->image.size();
        fuzz::expect(small.value->size == picture.size(), "the small preview gives the size " +
                                                              sizeText(small.value->size) + " for a picture of " +
                                                              sizeText(picture.size()));
        fuzz::expect(!shown.isEmpty() && shown.width() <= box.width() && shown.height() <= box.height(),
                     "the preview in a 7 x 5 box is " + sizeText(shown));
    }

    const MappedBmp24 plain(file.string());
    switch (plain.status()) {
    case MappedBmp24::Status::Ok: {
        fuzz::expect(full.value && full.value->format == PixelFormat::Bit24,
                     "a plain 24-bit file that the full reader " +
                         (full.value ? std::string("reads in another pixel format") : "refuses: " + full.error));
        const ConstRowsView rows = plain.rows();
        fuzz::expect(rows.width == picture.width() && rows.height == picture.height(),
                     "the plain reader sees " + sizeText(QSize(rows.width, rows.height)) + ", the full reader " +
                         sizeText(picture.size()));
        for (int y = 0; y < rows.height; ++y)
            fuzz::expect(
                std::memcmp(rows.row(y), picture.constScanLine(y), static_cast<std::size_t>(rows.width) * 3) == 0,
                "the plain and the full reader differ in row " + std::to_string(y));
        break;
    }
    case MappedBmp24::Status::TooLarge:
        fuzz::expect(full.error == notEnoughMemoryFor(plain.rows().width, plain.rows().height).english(),
                     "a 24-bit file beyond the pixel budget that the full reader takes as \"" + full.error + "\"");
        break;
    case MappedBmp24::Status::CannotOpen: fuzz::fault("the plain reader cannot open a readable file");
    case MappedBmp24::Status::OtherLayout: break;
    }

    if (!picture.isNull()) {
        const Bitmap bitmap = Bitmap::fromImage(picture);
        const QByteArray written = bmp::encode(bitmap);
        const auto again = attempt([&] {
            return bmp::readBytes(reinterpret_cast<const std::uint8_t*>(written.constData()),
                                  static_cast<std::size_t>(written.size()));
        });
        fuzz::expect(again.value.has_value(), "the written picture cannot be read again: " + again.error);
        fuzz::expect((again.value->format == PixelFormat::Bit8) == (full.value->format == PixelFormat::Bit8),
                     "writing and reading again changed whether the picture has a palette");
        fuzz::expect(
            again.value->image.convertToFormat(QImage::Format_RGB32) == picture.convertToFormat(QImage::Format_RGB32),
            "writing and reading again changed the picture's colours");
    }
    return 0;
}
