#include "tools/varnel-fx/commands.h"
#include "platform/core/error.h"
namespace varnel::fx {
int runResample(const Args&) { throw Error("not built yet"); }
int runBlendEdges(const Args&) { throw Error("not built yet"); }
int runEdgeGradient(const Args&) { throw Error("not built yet"); }
int runMirrorBlend(const Args&) { throw Error("not built yet"); }
int runFlip(const Args&) { throw Error("not built yet"); }
}
