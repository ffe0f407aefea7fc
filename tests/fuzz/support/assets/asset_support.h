#pragma once
// What the asset harnesses share beyond the common support: the world's and
// renderer's tables reset between inputs, a recording device for textures,
// and the image loads every texture path of the game makes.
#include <cstddef>
#include <cstdint>

namespace platform::d3d9 {
class Device9;
}

namespace fuzz {

// resetProcessState, then the dungeon registry, the walls table, the visual
// models and effect instances, the particle pool, the prop models and the
// texture records emptied.
void resetAssetState();

// Makes d3d9.dll's Direct3DCreate9 export hand out recording Direct3D
// objects, so that the loaders that make a reference device of their own
// get one.
void provideRecordingExport();

// One recording device for the whole run (800 x 600, the recording
// backing's default capabilities).
platform::d3d9::Device9* recordingDevice();

// The image read for its information, then made into textures the ways the
// loaders ask: the file's own size and chain, a power-of-two size with a
// full chain, a fixed size in each filter, with a colour key, and with the
// top DDS levels skipped. Every texture made is released.
void loadImageEveryWay(const uint8_t* data, size_t size);

}  // namespace fuzz
