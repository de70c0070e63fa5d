#pragma once
// What the fuzz targets of userChrome.css and user.js promise alike: a file
// Varnel adds its part to gives back every byte when the part is taken out
// (a part of Varnel's already there is replaced, not doubled), a second send
// changes nothing, and a file that ends cleanly still does with a complete
// item of its language after it; a refused file is refused with its name and
// a reason.

#include <QByteArray>

#include <string>

#include "browsers/firefox_files.h"
#include "core/error.h"
#include "fuzz_support.h"

namespace fuzz {

template <class Add, class Remove, class Has>
void checkEdits(const QByteArray& text, const char* file, const QByteArray& completeItem, Add add, Remove remove,
                Has has) {
    QByteArray with;
    try {
        with = add(&text);
    } catch (const varnel::Error& e) {
        expect(std::string(e.what()).rfind(std::string(file) + ": ", 0) == 0 && std::string(e.what()).size() > 20,
               std::string("a refusal without the file's name and a reason: ") + e.what());
        return;
    }
    expect(has(with), "the part is not found in the file it was added to");
    const QByteArray before = remove(text).text;  // the user's text: any earlier part of Varnel's taken out
    expect(remove(with).text == before, "taking the part out does not give back the user's bytes");
    expect(add(&with) == with, "a second send changed the file");
    // The user's text ended cleanly: so does it with a complete item after it.
    const QByteArray longer = before + "\n" + completeItem;
    try {
        add(&longer);
    } catch (const varnel::Error& e) {
        fault(std::string("a complete item after an accepted file is refused: ") + e.what());
    }
}

}  // namespace fuzz
