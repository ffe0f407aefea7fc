#pragma once
// The opening form of the room builder's statement application: a style
// block's values written into a wall opening by their codes.

namespace world {

class StyleBlock;
struct WallOpening;

// Every value of the block's params applied to the opening by code, in list
// order, so a later value wins; values of other codes are left alone. The
// arch depth (code 22) is not taken: openings keep the plan's.
void applyOpeningParams(const StyleBlock& block, WallOpening& opening);

}  // namespace world
