/*
 * Writes a small, consistent set of dungeon files once per process, as lasting files that the
 * reset between inputs leaves in place. It declares fuzzed.dun and fuzzed.loc without writing
 * them.
 */
#include "tests/fuzz/support/assets/zone_files.h"

#include "tests/fuzz/support/fuzz_support.h"

namespace fuzz {

void provideZoneFiles() {
  static const bool written = [] {
    writeLastingGameFile("dungeon/dungeon.txt",
                         "culture \"stone\" \"stone.cul\" \"Stone\" ;\n"
                         "zone \"fuzzed\" \"fuzzed.dun\" \"Fuzzed\" ;\n"
                         "zone \"hall\" \"hall.dun\" \"The Hall\" ;\n"
                         "zone \"north\" \"north.dun\" \"The North\" ;\n"
                         "area rAskoCrypt \"crypt.lvl\" \"The Crypt\" ;\n"
                         "locale \"fuzzed\" \"fuzzed.loc\" \"Fuzzed\" ;\n");
    writeLastingGameFile("dungeon/stone.cul",
                         "rooms { panelwidth = 2.0 ; panelheight = 3.0 ; ceilingstyle = flat ; }\n"
                         "portals { portalStyle = lintel ; archwidth = 2.0 ; }\n");
    // The start room must repeat the name of the room declared on the line before it.
    writeLastingGameFile("dungeon/hall.dun",
                         "room \"hall\" house GREATROOM { panelsX = 2 ; panelsZ = 2 ; }\n"
                         "roomtransitions { startroom \"hall\" ; }\n");
    // An empty file, so the zone "north" resolves to a file that exists but declares nothing.
    writeLastingGameFile("dungeon/north.dun", "");
    return true;
  }();
  (void)written;
}

}  // namespace fuzz
