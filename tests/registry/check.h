/*
 * Collects test cases while the program starts and runs them one after another. TEST_CASE defines
 * a function and a static object that adds it to a shared list, which runAll() walks. Failed
 * checks only raise a shared counter, and runAll() compares it before and after a case to tell
 * pass from fail. REQUIRE and SKIP leave a case early by throwing types that runAll() catches. The
 * shared counter and context text have no locking, so checks belong on the thread that runs the
 * cases.
 */
#pragma once
// A small test runner for the registry store. The store builds without Qt (for
// a cross build of it alone), so its tests do too.
//
//   TEST_CASE(name) { CHECK(x); CHECK_EQ(a, b); REQUIRE(p); SKIP("why"); }
//
// The program runs every case, or the ones named on its command line, and
// exits non-zero when a check failed.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

namespace check {

// The name is kept as a bare pointer and must outlive the list; TEST_CASE passes a string literal.
struct Case {
    const char* name;
    void (*run)();
};

// The list is created on first use, so registrars in several source files can add to it during
// static initialization in whatever order they run.
inline std::vector<Case>& cases() {
    static std::vector<Case> all;
    return all;
}

struct Registrar {
    Registrar(const char* name, void (*run)()) { cases().push_back({name, run}); }
};

// Neither type derives from std::exception, so the handler for unexpected exceptions in runAll()
// does not catch them.
struct Abort {};
struct Skipped {
    std::string why;
};

inline int& failures() {
    static int count = 0;
    return count;
}

// Text that names the current row of a table, printed with each failure.
inline std::string& context() {
    // The text stays until it is replaced, so a case that loops over a table sets it for each row.
    // runAll() clears it before the next case.
    static std::string text;
    return text;
}

// Counts and prints but does not throw, so the case goes on unless the caller ends it.
inline void fail(const char* file, int line, const std::string& what) {
    ++failures();
    std::fprintf(stderr, "%s:%d: FAIL%s%s: %s\n", file, line, context().empty() ? "" : " in ", context().c_str(),
                 what.c_str());
}

// Fallback for types that can be streamed. The plain overloads below are preferred for byte
// vectors, strings and bools.
template <typename T>
std::string show(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Bytes 10 and 255 give "[0a ff]", and an empty vector gives "[]".
inline std::string show(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
        out += i ? " " : "";
        out += buf;
    }
    return "[" + out + "]";
}

// The quotes make an empty text or a trailing blank visible in a failure message.
inline std::string show(const std::string& s) { return "\"" + s + "\""; }
inline std::string show(const char* s) { return show(std::string(s)); }
inline std::string show(bool b) { return b ? "true" : "false"; }

inline int runAll(int argc, char** argv) {
    int skipped = 0;
    int ran = 0;
    for (const Case& c : cases()) {
        // Without arguments each case runs; otherwise its name must equal one of them exactly.
        bool wanted = argc <= 1;
        for (int i = 1; i < argc; ++i) wanted = wanted || std::string(argv[i]) == c.name;
        if (!wanted) continue;
        ++ran;
        const int before = failures();
        context().clear();
        try {
            c.run();
        } catch (const Abort&) {
        } catch (const Skipped& s) {
            // A skip counts only if no check failed before it. Otherwise control falls through to
            // the line below that prints FAIL.
            if (failures() == before) {
                ++skipped;
                std::printf("SKIP   %s: %s\n", c.name, s.why.c_str());
                continue;
            }
        } catch (const std::exception& e) {
            // The place of the throw is not known here, so the message carries this position and
            // the exception's text.
            fail(__FILE__, __LINE__, std::string("unexpected exception: ") + e.what());
        }
        std::printf("%s %s\n", failures() == before ? "PASS  " : "FAIL  ", c.name);
    }
    std::printf("%d cases, %d skipped, %d failed checks\n", ran, skipped, failures());
    // Requiring at least one case makes a mistyped name on the command line fail. Skipped cases
    // count as run, so skips alone still exit with 0.
    return failures() == 0 && ran > 0 ? 0 : 1;
}

}  // namespace check

// The function is declared first so that the registrar can take its address; the last line then
// opens the definition, whose body follows the macro.
#define TEST_CASE(name)                                           \
    static void name();                                           \
    static const check::Registrar name##_registrar(#name, &name); \
    static void name()

// The loop that runs once makes the macro a single statement, so it also works in an if without
// braces.
#define CHECK(cond)                                                       \
    do {                                                                  \
        if (!(cond)) check::fail(__FILE__, __LINE__, "CHECK(" #cond ")"); \
    } while (0)

// Binding both sides to references evaluates each expression once, although the values are used
// again in the message.
#define CHECK_EQ(actual, expected)                                                                     \
    do {                                                                                               \
        const auto& check_a = (actual);                                                                \
        const auto& check_e = (expected);                                                              \
        if (!(check_a == check_e))                                                                     \
            check::fail(__FILE__, __LINE__,                                                            \
                        #actual " is " + check::show(check_a) + ", expected " + check::show(check_e)); \
    } while (0)

// For conditions the rest of the case relies on. The exception ends the whole case, even when
// thrown from a helper it calls.
#define REQUIRE(cond)                                              \
    do {                                                           \
        if (!(cond)) {                                             \
            check::fail(__FILE__, __LINE__, "REQUIRE(" #cond ")"); \
            throw check::Abort{};                                  \
        }                                                          \
    } while (0)

// Runs `expr` and checks that it raises varnel::Error with exactly `text`.
#define CHECK_ERROR(expr, text)                                                                      \
    do {                                                                                             \
        try {                                                                                        \
            (void)(expr);                                                                            \
            check::fail(__FILE__, __LINE__, #expr " raised nothing, expected " + check::show(text)); \
        } catch (const varnel::Error& check_err) {                                                   \
            CHECK_EQ(std::string(check_err.what()), std::string(text));                              \
        }                                                                                            \
    } while (0)

#define SKIP(why) \
    throw check::Skipped { why }
