#pragma once
// Tree cards: each tree kind seen from the side, painted into one cell of an atlas, and the flat mesh
// that shows it turned towards the eye. A CPU device's water reflection draws trees as these: one quad
// instead of hundreds of foliage cards, where the rippled, half-size reflection shows no difference.
#include <cstdint>
#include <vector>

#include "world/FloatImage.h"
#include "world/MipTexture.h"
#include "world/TreeMeshBuilder.h"
#include "world/TreeMeshReach.h"
#include "world/TreeVertex.h"

// Texels of one cell; the cells of the atlas lie side by side.
inline constexpr int kTreeCardCellWidth = 128;
inline constexpr int kTreeCardCellHeight = 128;

// Appends the card for atlas cell `cell` of `cells`: four vertices spanning x from -reach.across to
// reach.across and y from reach.low to reach.high at z 0 (the drawing turns x towards the eye), uv
// over the cell with v 0 at the top, foliage, full ambient, no sway; and its two triangles.
void appendTreeCard(TreeMeshBuilder& builder, const TreeMeshReach& reach, int cell, int cells);

// Paints the mesh drawn by indices [firstIndex, firstIndex + indexCount) at vertexOffset, seen from +z
// with reach filling the cell, into cell `cell` of colours and shapes (cells side by side, each
// kTreeCardCellWidth x kTreeCardCellHeight). The nearest surface wins: foliage from atlas where its
// alpha is at least one half, bark from bark (level 0 texels, repeating). colours: linear albedo, alpha
// 1 where the mesh covers. shapes: the unit normal in the card's frame (x across, y up, z towards the
// viewer; foliage turned towards the viewer and bent upwards, as the tree shader lights it) as
// n x 0.5 + 0.5, and the vertex ambient in alpha. Open texels get the covered ones' means (colour alpha
// 0), so filtering adds no fringe. Indices or vertices past the lists are skipped; a texture without
// texels reads as mid foliage green.
void paintTreeCard(FloatImage& colours, FloatImage& shapes, int cell, const std::vector<TreeVertex>& vertices,
                   const std::vector<uint32_t>& indices, uint32_t firstIndex, uint32_t indexCount,
                   int32_t vertexOffset, const TreeMeshReach& reach, const MipTexture& atlas,
                   const MipTexture& bark);
