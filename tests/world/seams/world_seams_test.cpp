// What the world's default seams hand on to the subsystems below.
#include "world/seams/world_seams.h"

#include <gtest/gtest.h>

#include "render/texture_manager.h"
#include "render/texture_record.h"

namespace {

// Room materials live in the environment folder: the flag must reach the
// texture record, or a reload looks for the image among the entity textures.
TEST(WorldSeamsDefaults, TexturesKeepTheirFolderAndPool) {
  world::WorldSeams seams;
  struct Case {
    const char16_t* name;
    int32_t environment, pool;
    uint8_t storedEnvironment;
  } cases[] = {{u"seamsroomwall.tex", 1, 0, 1}, {u"seamsunitmark.tex", 0, 0, 0}, {u"seamsfloor.tex", 2, 1, 1}};
  for (const Case& c : cases) {
    render::TextureHandle handle = seams.acquireTexture(c.name, c.environment, c.pool);
    const render::TextureRecord* record = render::gTextureManager().textureAt(handle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->environment, c.storedEnvironment) << c.environment;
    EXPECT_EQ(record->memoryPoolCode, c.pool) << c.environment;
    seams.releaseTexture(handle);
  }
}

}  // namespace
