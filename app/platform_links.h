#pragma once
// Joins the platform layers that know of each other only through the
// program: d3d9.dll's export answers through the graphics layer, and a
// device window handle is the window layer's SDL window; the GDI layer's
// lines go to the log.
namespace app {

void linkPlatformLayers();

}  // namespace app
