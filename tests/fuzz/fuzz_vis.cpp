// A .vis file asked for by name through the visual manager, as units ask for
// their visuals: shared twice (in two spellings), then unshared and for its
// structure alone. Each visual made is then loaded, updated and read back
// (slots, markers, decals, boxes), and every model released. The file may
// name the fixed mesh "tri.ase" and particle file "fire.prt".
#include <cstdint>
#include <string_view>

#include "render/client_pass_flags.h"
#include "render/extent_box.h"
#include "render/model.h"
#include "render/particle_system.h"
#include "render/texture_manager.h"
#include "render/visual_manager.h"
#include "tests/fuzz/support/assets/asset_support.h"
#include "tests/fuzz/support/fuzz_support.h"

namespace {

// One face over vertices 0 to 2, with material reference 0 pointing at the single entry of the
// material list. A change to one of these counts or indices has to be carried through to the
// others.
constexpr std::string_view kTriangle = R"(*3DSMAX_ASCIIEXPORT	200
*MATERIAL_LIST {
	*MATERIAL_COUNT 1
	*MATERIAL 0 {
		*MAP_DIFFUSE {
			*BITMAP "maps/wood.dds"
		}
	}
}
*GEOMOBJECT {
	*NODE_NAME "part"
	*MESH {
		*MESH_NUMVERTEX 3
		*MESH_NUMFACES 1
		*MESH_VERTEX_LIST {
			*MESH_VERTEX 0	0.0	0.0	0.0
			*MESH_VERTEX 1	2.0	0.0	-1.0
			*MESH_VERTEX 2	0.0	3.0	-2.0
		}
		*MESH_FACE_LIST {
			*MESH_FACE 0:    A: 0 B: 1 C: 2 AB:    1 BC:    1 CA:    0	 *MESH_SMOOTHING 1 	*MESH_MTLID 0
		}
	}
	*MATERIAL_REF 0
}
)";

// The texture named on the last line is the flame.tex that provideFixedFiles writes into the
// materials folder.
constexpr std::string_view kFire =
    "colorStart=1.0,0.55,0.15\nalphaStart=1.0\nsizeStart=0.12\nspeed=1.2\nlife=0.9\n"
    "particlesPerSecond=60\narea=0.3\ntexture=flame.tex\n";

// The static's initializer runs once per process. The files are written as lasting ones, which are
// not entered in the list that the reset between inputs deletes, so later inputs still find them.
void provideFixedFiles() {
  static const bool written = [] {
    fuzz::writeLastingGameFile("mesh/tri.ase", kTriangle);
    fuzz::writeLastingGameFile("particles/fire.prt", kFire);
    fuzz::writeLastingGameFile("materials/flame.tex", "texture=flame\n");
    return true;
  }();
  (void)written;
}

void useVisual(render::Visual* visual) {
  if (!visual) return;
  float clock = 0.0f;
  render::ClientPassFlags flags;
  // The flags carry the address of clock, so the loop below moves the game time by changing clock
  // alone, without setting the flags again.
  flags.gameTime = &clock;
  render::setClientPassFlags(flags);
  visual->loadVisual(true);
  // Unit axes with a translation of 1, 2, 3 in the last four values.
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  for (int step = 0; step < 3; ++step) {
    clock += 0.1f;
    visual->updateVisual(matrix, 0);
  }
  // Runs from one below the first slot to one past the last, so both out-of-range ends are asked
  // for too. The markers are read only where a slot gives back a pointer.
  for (int32_t slot = -1; slot <= render::kAnimationSlotCount; ++slot) {
    visual->visualHasAnimation(slot);
    visual->visualMoveDistance(slot);
    if (render::AnimationMarker* markers = visual->visualAnimationSlot(slot)) {
      for (int32_t e = 0; e < render::kAnimationEventCount; ++e) (void)markers[e].fraction;
    }
  }
  render::ExtentBoxList boxes;
  visual->collectVisualExtentBoxes(&boxes, nullptr, matrix);
  visual->visualDecalCount();
  for (uint32_t d = 0; d < visual->decals.count; ++d) render::textureAt(visual->decals.items[d].texture);
  float colour[4];
  visual->visualColor(colour);
  // The flags still point at the local clock, so they are replaced by empty ones before it goes
  // out of scope.
  render::setClientPassFlags({});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  provideFixedFiles();
  fuzz::writeGameFile("visuals/fuzzed.vis", std::string_view(reinterpret_cast<const char*>(data), size));
  render::VisualManager& manager = render::gVisualManager();
  // Set before the first acquire, so that a file asking for a particle system finds its maker.
  manager.setVisualMaker(render::kParticleSystem, &render::makeParticleSystem);

  // The first two calls differ only in the letter case of the name. Of the four results, refs[0]
  // and refs[3] are put to use below, and all are handed back for release.
  render::VisualRef* refs[4] = {
      manager.acquireVisualModel(u"fuzzed.vis", true, 0, -1, 3, 2, true, false, 0, false, -1),
      manager.acquireVisualModel(u"FUZZED.VIS", true, 0, -1, 3, 2, true, false, 0, false, -1),
      manager.acquireVisualModel(u"fuzzed.vis", false, 0, -1, 0, 0, false, true, 0, false, -1),
      manager.acquireVisualModel(u"fuzzed.vis", false, 0, -1, 0, 0, true, false, 0, true, -1),
  };
  useVisual(refs[0] ? refs[0]->visual : nullptr);
  useVisual(refs[3] ? refs[3]->visual : nullptr);
  // References go back one by one while the manager's tables still stand; clearing the manager
  // first would leave them pointing into emptied tables.
  for (render::VisualRef*& ref : refs) manager.releaseVisualModel(&ref);
  manager.clearVisualManager();
  return 0;
}
