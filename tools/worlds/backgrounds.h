#pragma once
// The space pictures behind the worlds. Each is copied side by side behind the map, so it
// tiles with no seam: the stars wrap round the edges and the nebula noise is periodic.
#include "imgio.h"

#include <cstdint>
#include <string>
#include <vector>

namespace worlds {

struct BackgroundRecipe {
  std::string file;     // "space01.jpg"
  int size;             // square, a multiple of 16 so JPEG blocks meet the edges cleanly
  uint32_t seed;
  uint32_t deep;        // 0xRRGGBB: the darkest sky
  uint32_t nebulaA, nebulaB;
  double nebulaStrength;  // 0..1, kept low so the world's walls stay readable
  uint32_t planet;      // 0 = no planet
  int planetRadius;
  bool rings;
};

// One recipe per world, in world order.
const std::vector<BackgroundRecipe>& BackgroundRecipes();

imgio::Image PaintBackground(const BackgroundRecipe& recipe);

}  // namespace worlds
