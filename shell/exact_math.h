#pragma once
// The game's own sine, cosine and arctangents. The C libraries of the desktop and the browser
// round these differently in the last bit (about one argument in a hundred for the sine, one
// in three for the arctangent), and a replay carried that bit into the vehicle's position
// until its checksum changed. These use only additions, multiplications, divisions and square
// roots, which every IEEE computer rounds the same, so a replay gives the same checksum on
// both. They are within two and a half units in the last place of the true value for any angle the
// game meets (up to a day of seconds).
namespace exact {

double Sin(double x);
double Cos(double x);
double Atan(double x);
double Atan2(double y, double x);

// A float angle gives a float, as the C library's float overloads do.
inline float Sin(float x) { return float(Sin(double(x))); }
inline float Cos(float x) { return float(Cos(double(x))); }
inline float Atan(float x) { return float(Atan(double(x))); }

}  // namespace exact
