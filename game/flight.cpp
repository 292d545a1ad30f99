#include <cmath>

#include "game/form1.h"
#include "shell/exact_math.h"

// The limit scales x first and then y against the speed recomputed with the new x, so the
// result ends a little above 25 unless one component is 0. The game has always flown like
// this; the odd order is kept on purpose.
void Form1::LimitSpeed(float& vx, float& vy) {
  double s = std::sqrt(double(vx) * vx + double(vy) * vy);
  if (s <= 25) return;
  vx = float(double(vx) * 25 / s);
  double s2 = std::sqrt(double(vx) * vx + double(vy) * vy);
  vy = float(double(vy) * 25 / s2);
}

void Form1::StepFlight() {
  const double step = M_PI / turnDivisor;
  if (arrowKeyDown[37]) shipAngle = float(shipAngle + step);
  if (arrowKeyDown[39]) shipAngle = float(shipAngle - step);
  // The heading is folded back once it passes two pi either way, not into 0..2pi.
  if (shipAngle > 6.2831855) shipAngle = float(shipAngle - 2 * M_PI);
  if (shipAngle < -6.2831855) shipAngle = float(shipAngle + 2 * M_PI);
  LimitSpeed(shipVelX, shipVelY);
  if (arrowKeyDown[38]) {
    shipVelX = float(shipVelX - thrustAccel * exact::Cos(M_PI - shipAngle));
    shipVelY = float(shipVelY - thrustAccel * exact::Sin(M_PI - shipAngle));
  }
  if (health > 0) {
    shipX = float(double(shipX) + shipVelX);
    shipY = float(double(shipY) + shipVelY);
  }
}
