// JPEG decoding through libjpeg's classic API.
//
// libjpeg reports fatal errors through error_exit, which must not return. We
// leave it with longjmp, and only ever into one of the small "guarded" functions
// below: each sets the jump point and then calls into libjpeg, so the frames a
// longjmp skips are libjpeg's own C frames and never one holding a C++ object
// with a destructor. The guarded functions hand back the decoder's message
// number; the C++ code around them turns it into an exception, and the
// decompressor is destroyed by its owner on every path.
//
// The conversion streams: rows are decoded in batches into one small reused
// buffer and written straight to their final place in the bitmap file (the
// file stores rows bottom-up), so memory stays small whatever the picture's
// size. Large pictures are decoded by two decoders at once (see worthSplitting).
#include "graphics/jpeg_convert.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/core/error.h"

namespace varnel {

QString pictureExtension(const QString& path) {
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QString();
    qsizetype sep = -1;
    for (QChar c : {QLatin1Char('\\'), QLatin1Char(':'), QLatin1Char('/')}) sep = std::max(sep, path.lastIndexOf(c));
    if (dot < sep) return QString();
    return path.mid(dot);
}

bool isBitmapPath(const QString& path) { return pictureExtension(path) == QLatin1String(".bmp"); }

namespace {

// ---------------------------------------------------------------------------
// The decompressor and its error handling

// Memory the decoder may take for its whole-picture buffers (progressive
// pictures, two-pass colour reduction). A forged header announcing a gigantic
// picture then fails with the decoder's own out-of-memory error instead of
// exhausting the machine.
constexpr long kDecoderMemoryLimit = 1L << 30;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int code;
};

void onFatalError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->code = err->pub.msg_code;
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt data the decoder can step over, a premature end it pads)
// are counted but neither shown nor fatal: the decoder finishes the picture.
void onMessage(j_common_ptr cinfo, int level) {
    if (level < 0) cinfo->err->num_warnings++;
}

void onOutputMessage(j_common_ptr) {}

// One decompressor. Plain data only; the owner (Decoder) destroys it.
struct Session {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
};

// --- the guarded calls: nothing with a destructor lives in these frames ---

int guardedCreate(Session* s) {
    s->cinfo.err = jpeg_std_error(&s->err.pub);
    s->err.pub.error_exit = onFatalError;
    s->err.pub.emit_message = onMessage;
    s->err.pub.output_message = onOutputMessage;
    if (setjmp(s->err.jump)) return s->err.code;
    jpeg_create_decompress(&s->cinfo);
    s->cinfo.mem->max_memory_to_use = kDecoderMemoryLimit;
    return 0;
}

int guardedReadHeader(Session* s, std::FILE* file) {
    if (setjmp(s->err.jump)) return s->err.code;
    jpeg_stdio_src(&s->cinfo, file);
    jpeg_read_header(&s->cinfo, TRUE);
    return 0;
}

int guardedStart(Session* s) {
    if (setjmp(s->err.jump)) return s->err.code;
    jpeg_start_decompress(&s->cinfo);
    return 0;
}

// Reads `count` rows into rows[0..count).
int guardedReadRows(Session* s, JSAMPROW* rows, JDIMENSION count) {
    if (setjmp(s->err.jump)) return s->err.code;
    JDIMENSION got = 0;
    while (got < count) {
        JDIMENSION n = jpeg_read_scanlines(&s->cinfo, rows + got, count - got);
        if (n == 0) break;  // cannot happen with a file source; keeps the loop finite
        got += n;
    }
    return 0;
}

int guardedSkipRows(Session* s, JDIMENSION count) {
    if (setjmp(s->err.jump)) return s->err.code;
    jpeg_skip_scanlines(&s->cinfo, count);
    return 0;
}

int guardedHasMultipleScans(Session* s, bool* result) {
    if (setjmp(s->err.jump)) return s->err.code;
    *result = jpeg_has_multiple_scans(&s->cinfo) != 0;
    return 0;
}

int guardedFinish(Session* s) {
    if (setjmp(s->err.jump)) return s->err.code;
    jpeg_finish_decompress(&s->cinfo);
    return 0;
}

[[noreturn]] void throwJpegError(int code) { throw Error("JPEG error #" + std::to_string(code)); }

void check(int code) {
    if (code != 0) throwJpegError(code);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for reading; "Cannot open file %s" otherwise.
FilePtr openInput(const QString& path) {
    QByteArray native = QFile::encodeName(path);
    FilePtr f(native.isEmpty() ? nullptr : std::fopen(native.constData(), "rb"));
    struct stat st {};
    if (!f || fstat(fileno(f.get()), &st) != 0 || S_ISDIR(st.st_mode))
        throw Error(msg::cannotOpenFile(path.toStdString()));
    return f;
}

struct SessionDeleter {
    // Also right after a failed create: a zeroed or half-made object is fine.
    void operator()(Session* s) const {
        jpeg_destroy_decompress(&s->cinfo);
        delete s;
    }
};

// Owns a Session; creates the decompressor and reads the header of `file`.
class Decoder {
public:
    explicit Decoder(std::FILE* file) : s_(new Session{}) {
        check(guardedCreate(s_.get()));
        check(guardedReadHeader(s_.get(), file));
    }

    jpeg_decompress_struct& info() { return s_->cinfo; }
    void start() { check(guardedStart(s_.get())); }
    void readRows(JSAMPROW* rows, JDIMENSION count) { check(guardedReadRows(s_.get(), rows, count)); }
    void skipRows(JDIMENSION count) { check(guardedSkipRows(s_.get(), count)); }
    bool hasMultipleScans() {
        bool result = false;
        check(guardedHasMultipleScans(s_.get(), &result));
        return result;
    }
    void finish() { check(guardedFinish(s_.get())); }

private:
    std::unique_ptr<Session, SessionDeleter> s_;
};

bool isInk(J_COLOR_SPACE cs) { return cs == JCS_CMYK || cs == JCS_YCCK; }

// Ink values (as decoded) to red, green, blue. Pictures with an Adobe marker
// store 255 for no ink; others store 0 for no ink.
struct InkConverter {
    bool inverted;
    static int mul(int a, int b) { return (a * b + 127) / 255; }
    void toRgb(const JSAMPLE* cmyk, int& r, int& g, int& b) const {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        r = mul(c, k), g = mul(m, k), b = mul(y, k);
    }
};

// ---------------------------------------------------------------------------
// The bitmap file being written: a temporary file beside the target, renamed
// into place by commit(). A failure to create or write it is remembered and
// reported by the caller after decoding; the temporary file never outlives
// this object unless committed.

class BitmapFileWriter {
public:
    explicit BitmapFileWriter(const QString& target) : target_(QFile::encodeName(target)) {
        static std::atomic<unsigned> counter{0};
        if (target_.isEmpty()) return;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            temp_ = target_ + "." + QByteArray::number(static_cast<qint64>(getpid())) + "-" +
                    QByteArray::number(counter++) + ".tmp";
            fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
    }
    ~BitmapFileWriter() {
        if (fd_ >= 0) {
            ::close(fd_);
            ::unlink(temp_.constData());
        }
    }
    BitmapFileWriter(const BitmapFileWriter&) = delete;
    BitmapFileWriter& operator=(const BitmapFileWriter&) = delete;

    bool ok() const { return fd_ >= 0 && !failed_.load(std::memory_order_relaxed); }

    void write(std::uint64_t offset, const void* data, std::size_t size) {
        if (!ok()) return;
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed_.store(true, std::memory_order_relaxed);
                return;
            }
            p += n, offset += static_cast<std::uint64_t>(n), size -= static_cast<std::size_t>(n);
        }
    }

    // Closes the temporary file and renames it over the target.
    bool commit() {
        if (!ok()) return false;
        int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0 || ::rename(temp_.constData(), target_.constData()) != 0) {
            ::unlink(temp_.constData());
            return false;
        }
        return true;
    }

private:
    QByteArray target_;
    QByteArray temp_;
    int fd_ = -1;
    std::atomic<bool> failed_{false};  // written from the decoding threads
};

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// File header, info header and palette (blue, green, red, 0 per entry).
std::vector<std::uint8_t> bitmapHeader(std::uint32_t width, std::uint32_t height, int bitsPerPixel,
                                       const std::vector<std::uint8_t>& paletteBgr0, std::uint32_t rowBytes) {
    const std::uint32_t colours = static_cast<std::uint32_t>(paletteBgr0.size() / 4);
    const std::uint32_t offBits = 14 + 40 + 4 * colours;
    const std::uint32_t imageBytes = rowBytes * height;
    std::vector<std::uint8_t> h(offBits, 0);
    h[0] = 'B', h[1] = 'M';
    put32(&h[2], offBits + imageBytes);
    put32(&h[10], offBits);
    put32(&h[14], 40);
    put32(&h[18], width);
    put32(&h[22], height);  // positive: rows stored bottom-up
    put16(&h[26], 1);
    put16(&h[28], static_cast<std::uint32_t>(bitsPerPixel));
    put32(&h[30], 0);  // no compression
    put32(&h[34], imageBytes);
    put32(&h[46], colours);
    std::copy(paletteBgr0.begin(), paletteBgr0.end(), h.begin() + 54);
    return h;
}

// Rows per write: about 256 KiB, so that the batch is still in the cache when
// it is written out.
constexpr std::size_t kBatchBytes = 256 * 1024;

// Output colour space and colour reduction, the same for every decoder of one
// conversion.
struct OutputPlan {
    bool ink = false;       // CMYK or YCCK picture: converted to RGB by us
    bool quantize = false;  // 8 bits per pixel with the decoder's palette
};

OutputPlan configure(jpeg_decompress_struct& ci, bool reduceTo256Colors) {
    OutputPlan plan;
    plan.ink = isInk(ci.jpeg_color_space);
    plan.quantize = ci.jpeg_color_space == JCS_GRAYSCALE || reduceTo256Colors;
    if (plan.quantize) {
        ci.quantize_colors = TRUE;
        ci.desired_number_of_colors = 236;
        if (plan.ink) ci.out_color_space = JCS_CMYK;  // reduced in ink space; the palette is converted
    } else {
        ci.out_color_space = plan.ink ? JCS_CMYK : JCS_EXT_BGR;  // BGR: the bitmap's own byte order
    }
    return plan;
}

// Where the rows go in the bitmap file.
struct Layout {
    std::uint32_t width = 0, height = 0;
    std::size_t rowBytes = 0;      // padded to a multiple of 4
    std::uint64_t pixelOffset = 0; // of the bottom row
    bool inkRows = false;          // decoded rows are CMYK, converted while copying
    InkConverter ink{false};
};

// Decodes rows [first, end) with `dec`, which stands at row `first`, and writes
// them at their places. Stops early (leaving the rows unwritten) when `stop` is set.
void streamRows(Decoder& dec, const Layout& L, std::uint32_t first, std::uint32_t end, BitmapFileWriter& out,
                const std::atomic<bool>* stop = nullptr) {
    if (first >= end) return;
    // One batch of rows in file order: slot 0 holds the lowest row of the batch.
    const std::size_t batchRows = std::clamp<std::size_t>(kBatchBytes / L.rowBytes, 1, end - first);
    std::vector<std::uint8_t> batch(batchRows * L.rowBytes, 0);  // padding bytes stay zero
    std::vector<std::uint8_t> inkBuffer(L.inkRows ? batchRows * static_cast<std::size_t>(L.width) * 4 : 0);
    std::vector<JSAMPROW> rowPointers(batchRows);
    for (std::uint32_t top = first; top < end;) {
        if (stop && stop->load(std::memory_order_relaxed)) return;
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(batchRows, end - top));
        // Row top + j goes to slot n - 1 - j.
        for (std::uint32_t j = 0; j < n; ++j)
            rowPointers[j] = L.inkRows ? &inkBuffer[static_cast<std::size_t>(j) * L.width * 4]
                                       : &batch[(n - 1 - j) * L.rowBytes];
        dec.readRows(rowPointers.data(), n);
        if (L.inkRows) {
            for (std::uint32_t j = 0; j < n; ++j) {
                const JSAMPLE* src = rowPointers[j];
                std::uint8_t* dst = &batch[(n - 1 - j) * L.rowBytes];
                for (std::uint32_t x = 0; x < L.width; ++x, src += 4, dst += 3) {
                    int r, g, b;
                    L.ink.toRgb(src, r, g, b);
                    dst[0] = static_cast<std::uint8_t>(b), dst[1] = static_cast<std::uint8_t>(g), dst[2] = static_cast<std::uint8_t>(r);
                }
            }
        }
        // Bottom-up: the lowest row of the batch (row top + n - 1) comes first in the file.
        const std::uint64_t offset = L.pixelOffset + static_cast<std::uint64_t>(L.height - top - n) * L.rowBytes;
        out.write(offset, batch.data(), n * L.rowBytes);
        top += n;
    }
}

// True when a processor is idle: the recent load leaves one free.
bool processorIdle() {
    const unsigned processors = std::thread::hardware_concurrency();
    double load[1] = {0};
    return processors >= 2 && getloadavg(load, 1) == 1 && load[0] < processors - 0.5;
}

// Large single-scan colour pictures are decoded by two decoders at once: this
// one takes the top part; a second one reads the same file, steps over the top
// part (entropy decoding only, which is cheaper than full decoding) and decodes
// the rest. The split leaves both about equally long. Stepping over costs extra
// work, so this pays only with an idle processor to run the second decoder.
std::atomic<SplitDecoding> splitDecoding{SplitDecoding::WhenIdle};

bool worthSplitting(Decoder& dec, const OutputPlan& plan, std::FILE* input) {
    const jpeg_decompress_struct& ci = dec.info();
    const SplitDecoding mode = splitDecoding.load();
    struct stat st {};
    return mode != SplitDecoding::Never && !plan.quantize && !plan.ink && !dec.hasMultipleScans() &&
           static_cast<std::uint64_t>(ci.image_width) * ci.image_height >= (1u << 20) && ci.image_height >= 256 &&
           fstat(fileno(input), &st) == 0 && S_ISREG(st.st_mode) &&
           (mode == SplitDecoding::Always || processorIdle());
}

std::uint32_t splitRow(const jpeg_decompress_struct& ci) {
    const std::uint32_t rowGroup = static_cast<std::uint32_t>(std::max(1, ci.max_v_samp_factor * ci.min_DCT_scaled_size));
    const std::uint32_t s = static_cast<std::uint32_t>(ci.output_height * 0.7) / rowGroup * rowGroup;
    return std::max(rowGroup, s);
}

}  // namespace

// ---------------------------------------------------------------------------

void setSplitDecoding(SplitDecoding mode) { splitDecoding.store(mode); }

void convertJpegToBitmapFile(const QString& jpegPath, const QString& bmpPath, bool reduceTo256Colors) {
    FilePtr input = openInput(jpegPath);
    Decoder dec(input.get());
    jpeg_decompress_struct& ci = dec.info();
    const OutputPlan plan = configure(ci, reduceTo256Colors);
    bool split = worthSplitting(dec, plan, input.get());
    dec.start();

    Layout L;
    L.width = ci.output_width, L.height = ci.output_height;
    const int bitsPerPixel = plan.quantize ? 8 : 24;
    const std::uint64_t rowBytes64 = (static_cast<std::uint64_t>(L.width) * (bitsPerPixel / 8) + 3) & ~std::uint64_t(3);
    if (14 + 40 + 4 * 256 + rowBytes64 * L.height > 0xFFFFFFFFu)
        throw Error("Not enough memory for a bitmap of " + std::to_string(L.width) + " x " + std::to_string(L.height) + " pixels");
    L.rowBytes = static_cast<std::size_t>(rowBytes64);
    L.inkRows = plan.ink && !plan.quantize;
    L.ink = InkConverter{ci.saw_Adobe_marker != 0};

    std::vector<std::uint8_t> palette;  // blue, green, red, 0
    if (plan.quantize) {
        palette.resize(static_cast<std::size_t>(ci.actual_number_of_colors) * 4, 0);
        for (int i = 0; i < ci.actual_number_of_colors; ++i) {
            int r, g, b;
            if (ci.out_color_components == 1) {
                r = g = b = ci.colormap[0][i];
            } else if (plan.ink) {
                JSAMPLE cmyk[4] = {ci.colormap[0][i], ci.colormap[1][i], ci.colormap[2][i], ci.colormap[3][i]};
                L.ink.toRgb(cmyk, r, g, b);
            } else {
                r = ci.colormap[0][i], g = ci.colormap[1][i], b = ci.colormap[2][i];
            }
            palette[4 * i] = static_cast<std::uint8_t>(b);
            palette[4 * i + 1] = static_cast<std::uint8_t>(g);
            palette[4 * i + 2] = static_cast<std::uint8_t>(r);
        }
    }
    const std::vector<std::uint8_t> header =
        bitmapHeader(L.width, L.height, bitsPerPixel, palette, static_cast<std::uint32_t>(L.rowBytes));
    L.pixelOffset = header.size();

    BitmapFileWriter out(bmpPath);
    out.write(0, header.data(), header.size());
    const std::uint32_t s = split ? splitRow(ci) : L.height;
    std::atomic<bool> stop{false};
    std::string tailError;
    std::exception_ptr tailFailure;
    std::jthread tail;  // joined on every way out of this function
    if (split) {
        try {
            tail = std::jthread([&] {
                try {
                    FilePtr input2 = openInput(jpegPath);
                    Decoder dec2(input2.get());
                    configure(dec2.info(), reduceTo256Colors);
                    dec2.start();
                    if (dec2.info().output_width != L.width || dec2.info().output_height != L.height ||
                        dec2.info().output_components != 3)
                        throw Error(msg::cannotOpenFile(jpegPath.toStdString()));  // the file changed meanwhile
                    dec2.skipRows(s);
                    streamRows(dec2, L, s, L.height, out, &stop);
                    if (!stop) dec2.finish();
                } catch (const Error& e) {
                    tailError = e.what();
                } catch (...) {
                    tailFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            split = false;  // no thread to be had: one decoder does it all
        }
    }
    if (!split) {
        streamRows(dec, L, 0, L.height, out);
        dec.finish();
    } else {
        try {
            streamRows(dec, L, 0, s, out);
        } catch (...) {
            stop = true;  // the top part's error is the one a full decode meets first
            throw;
        }
        tail.join();
        if (tailFailure) std::rethrow_exception(tailFailure);
        if (!tailError.empty()) throw Error(tailError);
    }
    input.reset();
    if (!out.commit()) throw Error(msg::cannotCreateFile(bmpPath.toStdString()));
}

QSize jpegSize(const QString& jpegPath) {
    try {
        FilePtr input = openInput(jpegPath);
        Decoder dec(input.get());
        return QSize(static_cast<int>(dec.info().image_width), static_cast<int>(dec.info().image_height));
    } catch (const Error&) {
        return QSize();
    }
}

QImage loadJpegPreview(const QString& jpegPath, QSize box) {
    if (box.isEmpty()) return QImage();
    try {
        FilePtr input = openInput(jpegPath);
        Decoder dec(input.get());
        jpeg_decompress_struct& ci = dec.info();
        const QSize full(static_cast<int>(ci.image_width), static_cast<int>(ci.image_height));
        if (full.isEmpty()) return QImage();
        const QSize fit = full.width() <= box.width() && full.height() <= box.height()
                              ? full
                              : full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        // The smallest scale M/8 whose result still covers the fitted size.
        unsigned m = 8;
        for (unsigned k = 1; k < 8; ++k) {
            auto scaled = [k](int v) { return (static_cast<long long>(v) * k + 7) / 8; };
            if (scaled(full.width()) >= fit.width() && scaled(full.height()) >= fit.height()) {
                m = k;
                break;
            }
        }
        ci.scale_num = m;
        ci.scale_denom = 8;
        ci.dct_method = JDCT_IFAST;
        ci.do_fancy_upsampling = FALSE;
        const bool ink = isInk(ci.jpeg_color_space);
        const bool grey = ci.jpeg_color_space == JCS_GRAYSCALE;
        ci.out_color_space = ink ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_EXT_RGB;
        dec.start();

        const int w = static_cast<int>(ci.output_width), h = static_cast<int>(ci.output_height);
        QImage img(w, h, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        if (img.isNull()) return QImage();
        std::vector<JSAMPLE> inkRow(ink ? static_cast<std::size_t>(w) * 4 : 0);
        const InkConverter inkConv{ci.saw_Adobe_marker != 0};
        for (int y = 0; y < h; ++y) {
            JSAMPROW row = ink ? inkRow.data() : img.scanLine(y);
            dec.readRows(&row, 1);
            if (ink) {
                std::uint8_t* dst = img.scanLine(y);
                for (int x = 0; x < w; ++x, dst += 3) {
                    int r, g, b;
                    inkConv.toRgb(&inkRow[static_cast<std::size_t>(x) * 4], r, g, b);
                    dst[0] = static_cast<std::uint8_t>(r), dst[1] = static_cast<std::uint8_t>(g), dst[2] = static_cast<std::uint8_t>(b);
                }
            }
        }
        // No finish: whatever follows the picture's data does not matter here.
        if (img.size() != fit) img = img.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return img;
    } catch (const Error&) {
        return QImage();
    }
}

}  // namespace varnel
