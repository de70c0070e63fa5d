#pragma once
// The user's folders that the composer offers.

#include <QString>

namespace varnel {

// The user's documents folder (the shell's "My Documents"), where the
// composer's save dialog starts; empty when the user has none.
QString documentsFolder();

}  // namespace varnel
