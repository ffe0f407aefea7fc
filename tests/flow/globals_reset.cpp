// flow's globals as a fresh process has them.
#include "flow/game_client_seams.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "flow/weather_clock.h"
#include "world/worldmap/world_map_data.h"
#include "tests/support/headless_world.h"
#include "units/noise_list.h"

namespace {
const testing_support::GlobalReset reset([] {
  flow::gLocalClient = nullptr;
  flow::gLocalServer = nullptr;
  flow::setGameClientSeams(nullptr);
  units::clearNoiseList();
  world::gWorldMapData().sites.clear();
  world::gWorldMapData().chosenSite = -1;
  flow::gWeatherClock() = flow::WeatherClock();
});
}  // namespace
