// flow's globals as a fresh process has them.
#include "flow/game_client_seams.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "flow/weather_clock.h"
#include "tests/support/headless_world.h"
#include "units/noise_list.h"

namespace {
const testing_support::GlobalReset reset([] {
  flow::gLocalClient = nullptr;
  flow::gLocalServer = nullptr;
  flow::setGameClientSeams(nullptr);
  units::clearNoiseList();
  flow::gWeatherClock() = flow::WeatherClock();
});
}  // namespace
