#pragma once

namespace render {

void createDefaultTexture();
void releaseDefaultTexture();
void clearTextureManager();

}  // namespace render
