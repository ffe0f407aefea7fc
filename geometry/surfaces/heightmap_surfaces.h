#pragma once
// Floors and ceilings shaped by a grey-scale image: a regular grid of cells
// over the box, each corner lifted by one pixel's brightness (mid grey
// keeps it in place), as plain triangle lists of six vertices a cell. The
// image runs upside down against z: the cell row at min z samples the
// image's last rows.
#include <cstdint>

#include "world/rooms/room.h"

namespace geometry {

// A vertex this close to a side of the box lies on the rim.
inline constexpr float kHeightmapRim = 0.1f;
// The floor's rim is drawn at this brightness.
inline constexpr float kHeightmapRimShade = 0.25f;

// panelCountX x floorTessellation by panelCountZ x floorTessellation cells
// from the room builder's floor height map, less its lowest height. The
// floor texture is restarted, not wrapped: a cell whose u would pass 1
// starts again at 0, a row whose v would fall below 0 again at 1. Zero cells
// build nothing and succeed. False without a floor texture or batch, or when
// a cell's six vertices were all refused.
bool buildHeightmapFloor(world::Room& room, uint32_t ceilingStyle);

// One cell a whole metre, stretched to the box, from the image the room's
// ceiling height field names (read once and kept with the room), hung from
// the box top; the rim is put back to the top. False when the image cannot
// be read (the loader reports it) or there is no batch; refused cells are
// dropped. Zero cells build nothing and succeed.
bool buildHeightmapCeiling(world::Room& room, uint32_t ceilingStyle);

}  // namespace geometry
