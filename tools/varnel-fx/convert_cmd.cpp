#include "tools/varnel-fx/commands.h"
#include "platform/core/error.h"
namespace varnel::fx {
int runConvert(const Args&) { throw Error("not built yet"); }
}
