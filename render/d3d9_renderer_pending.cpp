// Operations of the Direct3D renderer whose bodies are not built yet: each
// writes its log line once and returns its failure value (false, null, -1
// or 0) without effect.
#include "core/call_trace.h"
#include "render/d3d9_renderer.h"

namespace render {}  // namespace render
