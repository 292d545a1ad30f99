#pragma once
// Scaling the logical frame onto the window: nearest-neighbour for whole factors; for the
// others the picture is thought blown up by nearest-neighbour to the next whole factor and
// smoothly reduced from there ("sharp bilinear"). A logical pixel then keeps a solid core and
// only the one physical row or column where two logical pixels meet is a blend of the two, so
// one-pixel lines and text stay crisp and a scrolling map does not shimmer.
#include <cstdint>
#include <vector>

namespace plat {

class SharpScaler {
 public:
  // A logical picture of lw x lh shown as vw x vh physical pixels.
  void Prepare(int lw, int lh, int vw, int vh);
  bool Prepared(int lw, int lh, int vw, int vh) const {
    return lw == lw_ && lh == lh_ && vw == int(xs_.size()) && vh == int(ys_.size());
  }

  // The physical rectangle (relative to the view) whose pixels depend on the logical
  // rectangle (x, y, w, h): the pixels that show it, and the blends at its edges.
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  Rect Covering(int x, int y, int w, int h) const;

  // Draws the physical rectangle `r` (relative to the view) from the logical picture `src`
  // (lw x lh, `srcPitch` pixels a row) to `dst`, whose pixel (0, 0) is the view's corner.
  void Draw(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, Rect r);

  // One axis: destination pixel d shows source pixel `index`, blended with index + 1 by
  // `weight` / 256 (0 for most pixels).
  struct Tap {
    int index;
    int weight;
  };
  const std::vector<Tap>& Columns() const { return xs_; }
  const std::vector<Tap>& Rows() const { return ys_; }

 private:
  int lw_ = 0, lh_ = 0;
  std::vector<Tap> xs_, ys_;
  // The columns again for the pass across: every column's source pixel, and apart from that
  // the blended columns in order, so the copying loop has no branch to mispredict.
  struct Blend {
    int d, index, weight;
  };
  std::vector<int> colIndex_;
  std::vector<Blend> colBlends_;
  std::vector<uint32_t> rowA_, rowB_;  // source rows scaled across, for the current rectangle
};

// The taps of one axis: n source pixels shown as m destination pixels.
std::vector<SharpScaler::Tap> SharpTaps(int n, int m);

}  // namespace plat
