#pragma once
// The reader of visual definition files (".vis"): a model block that names
// the visual (a mesh, a decoration engine or a particle effect), its texture
// replacements and decals, then one block per animation slot with its file,
// loop flag, movement distance and event markers.
#include <cstdint>

namespace core {
class FileStream;
}

namespace render {

class VisualManager;
struct VisualRef;

// Longest line and longest word; longer ones are cut.
constexpr uint32_t kVisLineUnits = 1024;

// Fills the holder's visual from the stream (the caller closes it). A fatal
// error is shown through the error box and gives false; everything the file
// made so far stays with the holder. Structure only builds the shape alone:
// no replace pairs, decals, markers or movement settings, and no engine.
bool parseVisFile(VisualManager& manager, VisualRef* ref, core::FileStream* stream, int32_t ignored, int32_t valueB,
                  int32_t valueA, bool animated, int32_t ignored2, bool player, bool structureOnly, int32_t parameterA,
                  int32_t parameterB);

}  // namespace render
