#include "game/form1.h"

void Form1::KeyDown(int, int) {}
void Form1::KeyUp(int, int) {}
void Form1::KeyPress(int) {}
void Form1::ApplyCheat(const std::string&) {}
