// libjpeg's classic API with its errors turned into exceptions.
//
// libjpeg reports fatal errors through error_exit, which must not return. We
// leave it with longjmp, and only ever into one of the small "guarded" functions
// below: each sets the jump point and then calls into libjpeg, so the frames a
// longjmp skips are libjpeg's own C frames and never one holding a C++ object
// with a destructor. The guarded functions hand back the decoder's message
// number; the C++ code around them turns it into an exception, and the
// decompressor is destroyed by its owner on every path.
#include "graphics/pixels/jpeg_decoder.h"

#include <csetjmp>
#include <string>

#include "core/error.h"
#include "graphics/pixels/file_io.h"

namespace varnel::jpeg {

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

}  // namespace

// One decompressor. Plain data only; the owner (Decoder) destroys it.
struct Session {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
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

[[noreturn]] void throwJpegError(int code) { throw Error("JPEG error #" + std::to_string(code)); }

void check(int code) {
    if (code != 0) throwJpegError(code);
}

}  // namespace

FilePtr openInput(const std::string& path) {
    FilePtr f(openInputFile(path));
    if (!f) throw Error(msg::cannotOpenFile(path));
    return f;
}

// Also right after a failed create: a zeroed or half-made object is fine.
void SessionDeleter::operator()(Session* s) const {
    jpeg_destroy_decompress(&s->cinfo);
    delete s;
}

Decoder::Decoder(std::FILE* file) : s_(new Session{}) {
    check(guardedCreate(s_.get()));
    check(guardedReadHeader(s_.get(), file));
}

Decoder::Decoder(const std::uint8_t* data, std::size_t size) : s_(new Session{}) {
    check(guardedCreate(s_.get()));
    check(guardedReadHeaderFromMemory(s_.get(), data, static_cast<unsigned long>(size)));
}

jpeg_decompress_struct& Decoder::info() { return s_->cinfo; }
void Decoder::start() { check(guardedStart(s_.get())); }
void Decoder::readRows(JSAMPROW* rows, JDIMENSION count) { check(guardedReadRows(s_.get(), rows, count)); }
void Decoder::skipRows(JDIMENSION count) { check(guardedSkipRows(s_.get(), count)); }
bool Decoder::hasMultipleScans() {
    bool result = false;
    check(guardedHasMultipleScans(s_.get(), &result));
    return result;
}
void Decoder::finish() { check(guardedFinish(s_.get())); }

}  // namespace varnel::jpeg
