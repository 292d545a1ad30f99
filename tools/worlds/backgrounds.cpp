/*
 * Paints square space backgrounds from a table of recipes, with every random choice drawn from the
 * recipe's seed. PaintBackground builds the picture in layers on one floating-point canvas: nebula
 * from periodic noise, then stars, then an optional planet with its ring. Later layers blend with
 * or add to what is already there, so their order matters. Noise and stars wrap at the edges,
 * which lets the picture tile, while the planet is kept away from them.
 */
#include "backgrounds.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace worlds {

namespace {

// Channels run on the 0..255 scale but may go beyond it while light is being added; only ToPixel
// rounds and clamps them.
struct Rgbf {
  double r = 0, g = 0, b = 0;
};

Rgbf FromHex(uint32_t c) { return {double((c >> 16) & 255), double((c >> 8) & 255), double(c & 255)}; }
Rgbf Mix(Rgbf a, Rgbf b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgbf Scale(Rgbf a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Rgbf Add(Rgbf a, Rgbf b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

uint32_t ToPixel(Rgbf c) {
  auto ch = [](double v) { return uint32_t(std::clamp(int(std::lround(v)), 0, 255)); };
  return 0xFF000000u | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

// Value noise on a lattice of `cells` x `cells` that wraps, so the picture's right edge
// continues its left edge.
class PeriodicNoise {
 public:
  // One random value per lattice point, filled row by row, so the same seed and cell count give
  // the same field.
  PeriodicNoise(uint32_t seed, int cells) : cells_(cells), values_(size_t(cells) * cells) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (double& v : values_) v = u(rng);
  }
  // u, v in lattice units.
  double At(double u, double v) const {
    int i = int(std::floor(u)), j = int(std::floor(v));
    double fu = u - i, fv = v - j;
    // Smoothstep easing flattens the slope at lattice lines, which would otherwise show as
    // creases: 0.25 becomes 0.15625, while 0, 0.5 and 1 stay put.
    fu = fu * fu * (3 - 2 * fu);
    fv = fv * fv * (3 - 2 * fv);
    double a = Value(i, j), b = Value(i + 1, j), c = Value(i, j + 1), d = Value(i + 1, j + 1);
    return (a + (b - a) * fu) * (1 - fv) + (c + (d - c) * fu) * fv;
  }

 private:
  double Value(int i, int j) const {
    // The second modulo brings negative indices into range, since % keeps the sign: with 3 cells,
    // -1 becomes 2.
    i = ((i % cells_) + cells_) % cells_;
    j = ((j % cells_) + cells_) % cells_;
    return values_[size_t(j) * cells_ + i];
  }
  int cells_;
  std::vector<double> values_;
};

// Fractal sum of periodic octaves; each octave doubles its cells so it still wraps.
double Fbm(const std::vector<PeriodicNoise>& octaves, int baseCells, double x, double y, int size) {
  double sum = 0, amp = 0.5, norm = 0;
  int cells = baseCells;
  for (const auto& n : octaves) {
    sum += amp * n.At(x / size * cells, y / size * cells);
    norm += amp;
    amp *= 0.5;
    cells *= 2;
  }
  // Dividing by the summed weights, 0.96875 for five octaves, keeps the result within 0..1.
  return sum / norm;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may hold on to
// the reference.
const std::vector<BackgroundRecipe>& BackgroundRecipes() {
  static const std::vector<BackgroundRecipe> recipes = {
      {"space01.jpg", 320, 101, 0x040818, 0x1C4C78, 0x3A1E60, 0.55, 0xC08850, 34, false},
      {"space02.jpg", 256, 202, 0x03100C, 0x144848, 0x203C18, 0.50, 0x6090D0, 26, false},
      {"space03.jpg", 384, 303, 0x0A0418, 0x402068, 0x182858, 0.55, 0xD06840, 44, true},
      {"space04.jpg", 320, 404, 0x0C0306, 0x1A2460, 0x401020, 0.55, 0x9098A8, 30, false},
      {"space05.jpg", 384, 505, 0x02061A, 0x183070, 0x301850, 0.50, 0xA04030, 52, false},
      {"space06.jpg", 256, 606, 0x021010, 0x105048, 0x102840, 0.55, 0xD0C080, 24, true},
      {"space07.jpg", 320, 707, 0x06041A, 0x281C70, 0x102A58, 0.55, 0x60B060, 36, false},
      {"space08.jpg", 384, 808, 0x140408, 0x501828, 0x281040, 0.55, 0xE0A060, 40, true},
      {"space09.jpg", 320, 909, 0x0C0418, 0x3A1458, 0x401840, 0.50, 0x5070C0, 30, false},
      {"space10.jpg", 400, 1010, 0x020414, 0x102868, 0x082040, 0.60, 0x7088A0, 60, true},
      {"space11.jpg", 256, 1111, 0x030E06, 0x144A28, 0x103040, 0.50, 0xC07050, 22, false},
      {"space12.jpg", 384, 1212, 0x0C0420, 0x38186A, 0x181C60, 0.55, 0x60A0A0, 46, false},
      {"space13.jpg", 320, 1313, 0x020E12, 0x0E4A50, 0x12304A, 0.55, 0xD0B070, 32, true},
      {"space14.jpg", 384, 1414, 0x0E0418, 0x40185A, 0x201050, 0.55, 0x80C090, 40, false},
      {"space15.jpg", 320, 1515, 0x020C06, 0x104830, 0x203818, 0.50, 0xB06080, 34, false},
      {"space16.jpg", 384, 1616, 0x020618, 0x142C70, 0x0A3050, 0.55, 0xC0C0D0, 48, true},
      {"space17.jpg", 320, 1717, 0x120406, 0x4A1420, 0x301030, 0.55, 0x70A0E0, 30, false},
      {"space18.jpg", 400, 1818, 0x06020E, 0x1C1860, 0x301050, 0.60, 0xE05040, 64, true},
  };
  return recipes;
}

imgio::Image PaintBackground(const BackgroundRecipe& r) {
  const int S = r.size;
  imgio::Image img(S, S);
  std::mt19937 rng(r.seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);

  // Sky and nebula: two noise fields, one for density and one for the hue between the
  // nebula's two colours. Squared density leaves dark lanes between the clouds.
  const int base = 3;
  std::vector<PeriodicNoise> density, hue;
  // Density octaves have 3, 6, 12, 24 and 48 cells, hue octaves 2, 4, 8, 16 and 32. Each octave
  // gets its own seed, so the layers do not repeat one another.
  for (int o = 0; o < 5; ++o) {
    density.emplace_back(r.seed * 31 + o, base << o);
    hue.emplace_back(r.seed * 57 + o, 2 << o);
  }
  Rgbf deep = FromHex(r.deep), na = FromHex(r.nebulaA), nb = FromHex(r.nebulaB);
  std::vector<Rgbf> sky(size_t(S) * S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      double d = Fbm(density, base, x, y, S);
      // Noise of 0.35 or less leaves the bare sky colour and 0.85 or more gives full density. A
      // value of 0.6 becomes 0.5, then 0.25 once squared, before the strength scales it.
      d = std::clamp((d - 0.35) / 0.5, 0.0, 1.0);
      d = d * d * r.nebulaStrength;
      double h = std::clamp((Fbm(hue, 2, x, y, S) - 0.3) / 0.4, 0.0, 1.0);
      sky[size_t(y) * S + x] = Add(deep, Scale(Mix(na, nb, h), d));
    }

  // Stars, wrapped round the edges: many faint points, a few brighter ones with a glow.
  auto addLight = [&](double cx, double cy, double radius, Rgbf colour) {
    // At three radii the Gaussian has fallen to about 0.011, close to the 0.01 cut-off below, so a
    // larger box would add next to nothing.
    int reach = int(std::ceil(radius * 3));
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        double px = std::floor(cx) + dx, py = std::floor(cy) + dy;
        // Distance is measured to the pixel's centre, hence the half.
        double dist2 = (px + 0.5 - cx) * (px + 0.5 - cx) + (py + 0.5 - cy) * (py + 0.5 - cy);
        double k = std::exp(-dist2 / (2 * radius * radius));
        if (k < 0.01) continue;
        int wx = ((int(px) % S) + S) % S, wy = ((int(py) % S) + S) % S;
        Rgbf& p = sky[size_t(wy) * S + wx];
        p = Add(p, Scale(colour, k));
      }
  };
  int stars = S * S / 180;
  for (int i = 0; i < stars; ++i) {
    // Stars and planet share one generator, so an extra draw here, or a different order, changes
    // every later star and the planet's place.
    double x = u(rng) * S, y = u(rng) * S, b = u(rng);
    // Cubing favours faint stars: b = 0.5 gives 65, while b near 1 approaches 240.
    double bright = 40 + 200 * b * b * b;
    double tint = u(rng);
    Rgbf c = tint < 0.2 ? Rgbf{1.0, 0.85, 0.7} : tint < 0.4 ? Rgbf{0.75, 0.85, 1.0} : Rgbf{1, 1, 1};
    addLight(x, y, b > 0.93 ? 1.3 : 0.55, Scale(c, bright));
  }

  // A planet, well inside the picture so it never meets an edge.
  if (r.planet != 0) {
    // A planet colour of 0 means no planet. The margin covers the ring as well: R = 40 with rings
    // gives 82, so in a picture of 384 the centre falls between 82 and 302. Twice the margin must
    // stay below S for this to hold.
    const double R = r.planetRadius, margin = R * (r.rings ? 1.9 : 1.2) + 6;
    double cx = margin + u(rng) * (S - 2 * margin), cy = margin + u(rng) * (S - 2 * margin);
    Rgbf body = FromHex(r.planet);
    PeriodicNoise bands(r.seed * 91, 16);
    // The vector is close to unit length, so the dot product below serves directly as brightness.
    // y grows downwards, so a negative ly points up.
    const double lx = -0.55, ly = -0.45, lz = 0.70;  // light from the upper left
    auto ringHit = [&](double dx, double dy, bool front) {
      // A flat ring tilted towards the viewer: an ellipse band 1.35R..1.8R wide.
      double ex = dx / (1.8 * R), ey = dy / (0.45 * R);
      // e is the distance in planet radii after undoing the tilt: dx = 1.6R with dy = 0 gives 1.6,
      // inside the band. The lower half of the ring counts as the front.
      double e = std::sqrt(ex * ex + ey * ey) * 1.8;
      return (e > 1.35 && e < 1.8) && ((dy > 0) == front);
    };
    int reach = int(R * (r.rings ? 1.9 : 1.1)) + 2;
    for (int y = int(cy) - reach; y <= int(cy) + reach; ++y)
      for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
        if (x < 0 || y < 0 || x >= S || y >= S) continue;
        Rgbf& p = sky[size_t(y) * S + x];
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy, dist = std::sqrt(dx * dx + dy * dy);
        Rgbf ring = Scale(body, 0.6);
        // The far half of the ring goes down before the ball, which then covers it; the near half
        // is painted last, across the ball.
        if (r.rings && ringHit(dx, dy, false)) p = Mix(p, ring, 0.55);
        if (dist < R) {
          // nz is the height of the sphere's surface towards the viewer; max keeps rounding at the
          // rim from putting a negative number under the root.
          double nx = dx / R, ny = dy / R, nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
          double light = std::max(0.0, nx * lx + ny * ly + nz * lz);
          // Noise changes three times as fast down the disc as across it, which stretches it into
          // horizontal bands. Both coordinates stay between 2 and 14, inside the 16 cells, so no
          // seam shows.
          double band = 0.75 + 0.5 * bands.At(4 + nx * 2, ny * 6 + 8);
          // The 0.08 keeps the side turned from the light faintly visible.
          Rgbf c = Scale(body, (0.08 + 0.85 * light) * band);
          double edge = std::clamp(R - dist, 0.0, 1.0);  // soft rim of one pixel
          p = Mix(p, c, edge);
        } else if (dist < R + 4) {
          p = Add(p, Scale(body, 0.12 * (R + 4 - dist) / 4));  // a thin haze of atmosphere
        }
        if (r.rings && ringHit(dx, dy, true)) p = Mix(p, Scale(ring, 1.2), 0.6);
      }
  }

  // Conversion waits until all layers are in, so overlapping lights add up in full before being
  // cut at 255.
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) img.at(x, y) = ToPixel(sky[size_t(y) * S + x]);
  return img;
}

}  // namespace worlds
