/*
 * Binds console command names to handlers that ignore their arguments and forward a fixed message
 * number through the local client, doing nothing while it is null.
 */
#include "flow/message_console_commands.h"

#include "core/console_commands.h"
#include "flow/local_client.h"
#include "world/registry/dungeon_registry.h"

namespace flow {

namespace {
// The message number is a template argument, so each table row gets a plain function pointer of
// its own.
template <uint32_t kType>
void sendPlain(core::ConsoleParam*, uint32_t) {
  if (gLocalClient) gLocalClient->sendCommand(kType);
}

// Messages naming the current dungeon instance.
template <uint32_t kType>
void sendForDungeon(core::ConsoleParam*, uint32_t) {
  // The index is read when the command runs, not when it is registered.
  if (gLocalClient) gLocalClient->sendUnitCommand(kType, world::gDungeonRegistry().currentIndex);
}

const core::PlacedConsoleCommand kCommands[] = {
    {48, {u"doThrow", sendPlain<50>, {0}}},
    {49, {u"doSwapHandsBack", sendPlain<51>, {0}}},
    {62, {u"destroyAllUnits", sendForDungeon<119>, {0}}},
    {86, {u"consumeHealth", sendForDungeon<84>, {0}}},
    {87, {u"consumeMana", sendForDungeon<85>, {0}}},
};
}  // namespace

void registerMessageConsoleCommands() { core::registerConsoleCommands(kCommands); }

void castSelectedSkillCommand() { sendPlain<52>(nullptr, 0); }

}  // namespace flow
