#pragma once
// The precision of the x87 unit, which carries out long double arithmetic on
// x86 processors with GCC and Clang.
//
// The unit rounds every result to the precision set in its control word, 64 or
// 53 significant bits, whatever the type says. Linux starts every thread at 64
// bits. Windows starts threads at 53 (those made with CreateThread or
// _beginthreadex, as Qt's are); mingw-w64's start-up code sets 64 bits on the
// main thread only. Code whose results must not depend on the thread it runs
// on, such as the resampler's kernels, sets the precision it needs for the
// time it computes.

namespace varnel {

enum class X87Precision : unsigned short {
    Double = 0x200,    // 53 significant bits
    Extended = 0x300,  // 64 significant bits, the precision of long double
};

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))

// Sets the precision for the life of the scope and restores the caller's after;
// does nothing when the precision is already the one asked for.
class X87PrecisionScope {
public:
    explicit X87PrecisionScope(X87Precision precision) {
        __asm__ volatile("fnstcw %0" : "=m"(saved_));
        const unsigned short wanted =
            static_cast<unsigned short>((saved_ & ~kPrecisionBits) | static_cast<unsigned short>(precision));
        changed_ = wanted != saved_;
        if (changed_) __asm__ volatile("fldcw %0" : : "m"(wanted) : "memory");
    }
    ~X87PrecisionScope() {
        if (changed_) __asm__ volatile("fldcw %0" : : "m"(saved_) : "memory");
    }
    X87PrecisionScope(const X87PrecisionScope&) = delete;
    X87PrecisionScope& operator=(const X87PrecisionScope&) = delete;

private:
    static constexpr unsigned short kPrecisionBits = 0x300;
    unsigned short saved_ = 0;
    bool changed_ = false;
};

#else

// Without an x87 unit, long double is what the compiler makes it, whatever the thread.
class X87PrecisionScope {
public:
    explicit X87PrecisionScope(X87Precision) {}
};

#endif

}  // namespace varnel
