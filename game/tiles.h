#pragma once
// The tile codes of a world: the one table of what each code is.
#include <cstdint>

namespace tile {
constexpr uint8_t Empty = 0, Wall = 1, Start = 2, Hatch = 3, SpentHatch = 4, RivalStrong = 4, Repair = 5, Breakable = 6,
                  Bomb = 7, Magnet = 8, Shield = 9, ScoreItem = 10, Exit = 11, Launcher = 12, SpentLauncher = 13,
                  RivalNormal = 13, StunEmitter = 14, Key = 15, Door = 16, Mine = 17, Ufo = 18;
constexpr int kCodes = 19;
// Solid codes block the vehicle.
constexpr bool kSolid[kCodes] = {false, true,  false, true, true, false, true, true, true, false,
                                 false, false, true,  true, true, false, true, true, false};
// Turrets carry a barrel, claw or antenna aimed at the vehicle.
constexpr bool IsTurret(uint8_t k) { return k == 3 || k == 4 || k == 8 || k == 12 || k == 13 || k == 14; }
}  // namespace tile
