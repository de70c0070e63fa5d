#pragma once
// The browsers Varnel dresses and their families, listed once: the profile
// search, the sends and removals, the exports, the Browsers menu and
// varnel-fx browser (its options, messages and help) all read these lists.
// Every operation that differs by family switches over Family without a
// default, so that the compiler names each place a new family must be
// handled (-Werror=switch).
// Free of the toolkit: varnel-fx's help, which needs no toolkit, reads it.

#include <array>
#include <string_view>

namespace varnel::browsers {

// How a browser takes the picture: Firefox through a profile's stylesheet,
// the Chromium family through a theme for a user data folder.
enum class Family { Firefox, Chromium };

struct FamilyRow {
    Family family;
    const char* key;  // the name on the command line: varnel-fx browser export and preview
};

// In the order the Export theme menu and varnel-fx's messages name them.
inline constexpr std::array<FamilyRow, 2> kFamilies{{
    {Family::Chromium, "chromium"},
    {Family::Firefox, "firefox"},
}};

// The family of that command-line name; nullptr for none.
constexpr const FamilyRow* familyNamed(std::string_view key) {
    for (const FamilyRow& row : kFamilies)
        if (key == row.key) return &row;
    return nullptr;
}

struct Browser {
    const char* key;   // the name on the command line: firefox, chromium ...
    const char* name;  // the name shown to the user
    Family family;
};

// Firefox first, then the Chromium family.
inline constexpr std::array<Browser, 6> kBrowsers{{
    {"firefox", "Firefox", Family::Firefox},
    {"chromium", "Chromium", Family::Chromium},
    {"chrome", "Google Chrome", Family::Chromium},
    {"edge", "Microsoft Edge", Family::Chromium},
    {"brave", "Brave", Family::Chromium},
    {"vivaldi", "Vivaldi", Family::Chromium},
}};

}  // namespace varnel::browsers
