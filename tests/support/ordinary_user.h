#pragma once
// Running part of a test as an ordinary user. Tests may run as the superuser
// (continuous integration does), who may write into folders and files that
// have no write permission; a test of refused writes then acts, for the file
// system, as the user "nobody" while this object lives. Run by an ordinary user
// or on Windows, it changes nothing. Header-only, standard C++ and POSIX.

#ifndef _WIN32
#include <sys/types.h>
#include <unistd.h>
#endif

namespace support {

class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
#ifndef _WIN32
        if (::geteuid() != 0) return;
        if (::setegid(kNobody) != 0) {
            failed_ = true;
            return;
        }
        if (::seteuid(kNobody) != 0) {
            failed_ = true;
            (void)::setegid(0);
            return;
        }
        switched_ = true;
#endif
    }
    ~AsOrdinaryUser() {
#ifndef _WIN32
        if (!switched_) return;
        (void)::seteuid(0);
        (void)::setegid(0);
#endif
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // False when the superuser could not take an ordinary user's place: the
    // test cannot show a refusal and skips.
    bool ok() const { return !failed_; }

private:
#ifndef _WIN32
    static constexpr uid_t kNobody = 65534;
#endif
    bool switched_ = false;
    bool failed_ = false;
};

}  // namespace support
