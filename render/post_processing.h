#pragma once
// Image post-processing helpers in the manner of glare and bloom: sample
// offsets and weights for down-scaling and blurring in a pixel shader,
// texture-coordinate arithmetic for sub-rectangles, screen quads and small
// texture utilities. No frame runs such a pass yet; they are complete so
// that one can be built on them.
#include <cstdint>

#include "platform/d3d9/d3d9_interfaces.h"

namespace render {

class D3D9Renderer;

struct SampleOffset {
  float u = 0.0f, v = 0.0f;
};
struct SampleWeight {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};
// Left-top and right-bottom corners of a quad in texture coordinates.
struct TextureCoords {
  float uMin = 0.0f, vMin = 0.0f, uMax = 0.0f, vMax = 0.0f;
};

// 1 / sqrt(2 pi rho^2) * exp(-(x^2 + y^2) / (2 rho^2)).
float gaussianWeight(float x, float y, float rho);
// Texel centres of a 4 x 4 (2 x 2) block around the sample point of a w x h texture.
void downScale4x4Offsets(uint32_t width, uint32_t height, SampleOffset out[16]);
void downScale2x2Offsets(uint32_t width, uint32_t height, SampleOffset out[4]);
// The 13 texels within distance 2 (|x| + |y| <= 2), weights normalised to
// sum to 1 and then scaled by the multiplier.
void gaussBlur5x5Offsets(uint32_t width, uint32_t height, SampleOffset offsets[13], SampleWeight weights[13],
                         float multiplier);
// One axis: the centre, 7 texels one way, then the same 7 the other way.
void bloomOffsets(uint32_t size, float offsets[15], SampleWeight weights[15], float deviation, float multiplier);
void bloomOffsetsUnscaled(uint32_t size, float offsets[15], SampleWeight weights[15], float deviation);

// {0, 0, width, height} of the texture's top level. E_INVALIDARG (logged)
// for a missing texture or output; a failing device call's result.
platform::HResult getTextureRect(platform::d3d9::Texture9* texture, platform::d3d9::Rect* out);
// The coordinates that map the source rectangle of the source texture onto
// the destination rectangle of the destination texture (null rectangles:
// the whole texture).
platform::HResult getTextureCoords(platform::d3d9::Texture9* source, const platform::d3d9::Rect* sourceRect,
                                   platform::d3d9::Texture9* destination, const platform::d3d9::Rect* destinationRect,
                                   TextureCoords* out);

// Pre-transformed strips with depth testing off for the draw: over the game
// view (the configured height centred in the back buffer) and over the
// whole current render target. False when the device refused.
bool drawGameViewQuad(D3D9Renderer& renderer, float uMin, float vMin, float uMax, float vMax);
bool drawRenderTargetQuad(D3D9Renderer& renderer, float uMin, float vMin, float uMax, float vMax);

// The top level filled with all bits set, or with zeros; nothing for a null
// texture or one whose top level cannot be had.
void clearTexture(platform::d3d9::Texture9* texture, bool white);
// The main render target stretched onto the texture's top level (linear filter).
platform::HResult captureMainTarget(D3D9Renderer& renderer, platform::d3d9::Texture9* texture);
// For every level of the destination, each texel's alpha becomes the grey
// level trunc((r + g + b) * 0.334) of the source texel at the same place;
// red, green and blue stay. Both at 32 bits a texel; rows are walked at
// each lock's own pitch, over the part both levels cover.
platform::HResult copyGreyToAlpha(platform::d3d9::Texture9* destination, platform::d3d9::Texture9* source);

}  // namespace render
