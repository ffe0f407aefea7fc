#pragma once
// The opening form of the room builder's statement application: a style
// block's values written into a wall opening by their codes.

namespace world {

class StyleBlock;
struct WallOpening;

// Every value of the block's params applied to the opening by code; values
// of other codes are left alone.
void applyOpeningParams(const StyleBlock& block, WallOpening& opening);

}  // namespace world
