#include "render/texture_manager.h"

namespace render {

// No textures are loaded until the texture manager lands.
void createDefaultTexture() {}
void releaseDefaultTexture() {}
void clearTextureManager() {}

}  // namespace render
