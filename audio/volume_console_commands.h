#pragma once
// The console commands of the two master volumes.
namespace audio {

void registerVolumeConsoleCommands();
// n / 9 for n from 0 to 9; any other value gives the full volume.
float volumeOfStep(int n);

}  // namespace audio
