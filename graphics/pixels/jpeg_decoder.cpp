// libjpeg's classic API with its errors turned into exceptions.
//
// libjpeg reports fatal errors through error_exit, which must not return. We
// leave it with longjmp, and only ever into one of the small "guarded" functions
// below: each sets the jump point and then calls into libjpeg, so the frames a
// longjmp skips are libjpeg's own C frames and never one holding a C++ object
// with a destructor. The guarded functions hand back the decoder's message
// number (or the limit that stopped it, see onProgress and onMessage); the C++
// code around them turns it into an exception, and the decompressor is
// destroyed by its owner on every path.
#include "graphics/pixels/jpeg_decoder.h"

#include <jerror.h>

#include <csetjmp>
#include <string>

#include "core/error.h"
#include "files/file_io.h"
#include "graphics/pixels/pixel_budget.h"

namespace varnel::jpeg {

namespace {

// ---------------------------------------------------------------------------
// The decompressor and its error handling

// Memory the decoder may take for its whole-picture buffers, for the largest
// picture the pixel budget admits: the coefficients of a progressive picture
// take 2 bytes per sample, 8 bytes a pixel for four full-size components (CMYK
// 4:4:4); a colour picture reduced to 256 colours in two passes keeps 6 of
// coefficients and 3 of picture. 11 bytes a pixel leave room for the padding
// of the blocks and the rows around them. A picture that would need more fails
// with "Not enough memory ..." instead of exhausting the machine.
constexpr long kDecoderMemoryLimit = static_cast<long>(kPixelBudget * 11);

// Every scan of a progressive picture walks all its blocks, even a scan
// without data, so a small file of many scans would cost minutes. Encoders
// write about ten (fourteen at most in our corpus); no picture needs a hundred.
constexpr int kMaxScans = kScanLimit;
// A damaged picture is finished with its gaps filled, warning by warning;
// beyond this many warnings it is given up. Damaged photographs give up to
// about ten thousand (11,383 the worst of our test corpus); each costs little,
// so the limit only ends runs that would go on for ever.
constexpr long kMaxWarnings = kWarningLimit;

// Why the decoder was stopped, besides its own errors (whose numbers are
// positive).
enum Stop : int { kTooManyScans = -1, kTooManyWarnings = -2 };

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int code;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void stopDecoding(j_common_ptr cinfo, int code) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->code = code;
    std::longjmp(err->jump, 1);
}

void onFatalError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->message[0] = '\0';
    (*cinfo->err->format_message)(cinfo, err->message);
    stopDecoding(cinfo, err->pub.msg_code);
}

// Warnings (corrupt data the decoder can step over, a premature end it pads)
// are counted but neither shown nor fatal: the decoder finishes the picture,
// unless there are too many of them.
void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    if (++cinfo->err->num_warnings > kMaxWarnings) stopDecoding(cinfo, kTooManyWarnings);
}

void onOutputMessage(j_common_ptr) {}

// Called as the decoder goes, a row of blocks at a time: stops a picture at the
// first scan beyond the limit.
void onProgress(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) stopDecoding(cinfo, kTooManyScans);
}

}  // namespace

// One decompressor. Plain data only; the owner (Decoder) destroys it.
struct Session {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
};

namespace {

// --- the guarded calls: nothing with a destructor lives in these frames ---

int guardedCreate(Session* s) {
    s->cinfo.err = jpeg_std_error(&s->err.pub);
    s->err.pub.error_exit = onFatalError;
    s->err.pub.emit_message = onMessage;
    s->err.pub.output_message = onOutputMessage;
    if (setjmp(s->err.jump)) return s->err.code;
    jpeg_create_decompress(&s->cinfo);
    s->cinfo.mem->max_memory_to_use = kDecoderMemoryLimit;
    s->progress.progress_monitor = onProgress;
    s->cinfo.progress = &s->progress;
    return 0;
}

int guardedReadHeader(Session* s, std::FILE* file) {
    if (setjmp(s->err.jump)) return s->err.code;
    jpeg_stdio_src(&s->cinfo, file);
    jpeg_read_header(&s->cinfo, TRUE);
    return 0;
}

int guardedReadHeaderFromMemory(Session* s, const unsigned char* data, unsigned long size) {
    if (setjmp(s->err.jump)) return s->err.code;
    jpeg_mem_src(&s->cinfo, data, size);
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

// The error for what stopped the decoder: its own error, with its message as
// the detail, or one of our limits.
[[noreturn]] void throwJpegError(const Session& s, int code) {
    switch (code) {
    case kTooManyScans: throw Error(tooManyScans());
    case kTooManyWarnings: throw Error(tooManyWarnings());
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
        // The buffers a picture within the pixel budget needs are allowed for;
        // a picture that needs more is refused as too large.
        if (s.cinfo.image_width > 0 && s.cinfo.image_height > 0)
            throw Error(
                notEnoughMemoryFor(s.cinfo.image_width, s.cinfo.image_height),
                "the JPEG decoder would need more than " + std::to_string(kDecoderMemoryLimit >> 20) + " MiB for it");
        break;
    default: break;
    }
    throw Error(Message{VARNEL_TRANSLATE_NOOP("varnel::msg", "JPEG error #%1"), {std::to_string(code)}}, s.err.message);
}

void check(const Session& s, int code) {
    if (code != 0) throwJpegError(s, code);
}

}  // namespace

FilePtr openInput(const std::string& path) {
    FilePtr f(openInputFile(path));
    if (!f) throw Error(msg::cannotOpenFile(path), lastReadFailureReason());
    return f;
}

// Also right after a failed create: a zeroed or half-made object is fine.
void SessionDeleter::operator()(Session* s) const {
    jpeg_destroy_decompress(&s->cinfo);
    delete s;
}

Decoder::Decoder(std::FILE* file) : s_(new Session{}) {
    check(*s_, guardedCreate(s_.get()));
    check(*s_, guardedReadHeader(s_.get(), file));
}

Decoder::Decoder(const std::uint8_t* data, std::size_t size) : s_(new Session{}) {
    check(*s_, guardedCreate(s_.get()));
    check(*s_, guardedReadHeaderFromMemory(s_.get(), data, static_cast<unsigned long>(size)));
}

jpeg_decompress_struct& Decoder::info() { return s_->cinfo; }
void Decoder::start() { check(*s_, guardedStart(s_.get())); }
void Decoder::readRows(JSAMPROW* rows, JDIMENSION count) { check(*s_, guardedReadRows(s_.get(), rows, count)); }
void Decoder::skipRows(JDIMENSION count) { check(*s_, guardedSkipRows(s_.get(), count)); }
bool Decoder::hasMultipleScans() {
    bool result = false;
    check(*s_, guardedHasMultipleScans(s_.get(), &result));
    return result;
}
void Decoder::finish() { check(*s_, guardedFinish(s_.get())); }

}  // namespace varnel::jpeg
