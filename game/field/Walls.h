#pragma once

/// The field's two side walls.
namespace FieldWalls {
/// How far outside the background's left and right edges each wall's centre stands; a wall is
/// twice as thick, so its inner face lies on the edge.
inline constexpr float MARGIN = 1.2f;
}  // namespace FieldWalls
