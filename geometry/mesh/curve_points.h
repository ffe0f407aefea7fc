#pragma once
// Points along arcs, straight segments and cubic curves, written into the
// caller's arrays. n is the index of the last entry: n + 1 are written.
#include <cstdint>

#include "core/math_types.h"

namespace geometry {

// theta_i = a0 + i (a1 - a0) / n; the last angle is not forced to a1, so the
// last point meets it only up to rounding. n = 0 writes the one point at a0.
// In the plane x = centre.x: (centre.x, centre.y + sin r ys, centre.z + cos r).
void arcPointsYZ(float a0, float a1, const core::Vector3& centre, float radius, float yScale, uint32_t n,
                 core::Vector3* out);
// In the plane z = centre.z: (centre.x + cos r, centre.y + sin r ys, centre.z).
void arcPointsXY(float a0, float a1, const core::Vector3& centre, float radius, float yScale, uint32_t n,
                 core::Vector3* out);
// In the vertical plane through a horizontal direction (its y unused), with
// the arc's inward unit normals.
void arcPointsAlongDirection(float a0, float a1, const core::Vector3& centre, float radius,
                             const core::Vector3& direction, uint32_t n, core::Vector3* points, core::Vector3* normals);

// n + 1 evenly spaced points from a to b, the last exactly b; n = 0 writes b.
void subdivideSegment(const core::Vector3& a, const core::Vector3& b, uint32_t n, core::Vector3* out);
void subdivideSegment4(core::Color4 a, core::Color4 b, uint32_t n, core::Color4* out);

// The cubic Bezier curve's point at t, by de Casteljau; returns out.
core::Vector3* bezierPoint(core::Vector3* out, core::Vector3 p0, core::Vector3 p1, core::Vector3 p2, core::Vector3 p3,
                           float t);

// Writes into each point's z its length along the polyline in the x-y
// plane, divided by the whole length, so z runs from 0 to 1. A polyline of
// no length keeps every z at 0; a count below 1 writes nothing. True.
bool arcLengthParameters(int32_t count, core::Vector3* points);

// Ramanujan's second approximation of the perimeter of the ellipse with
// semi-axes a and b.
float ellipsePerimeter(float a, float b);

}  // namespace geometry
