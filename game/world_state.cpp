#include "game/form1.h"

void Form1::SecondTick() {}
bool Form1::BlastDisplay() { return true; }
void Form1::EndOfWorldTexts() {}
void Form1::DestructionTest() {}
void Form1::HandOver() {}
