#include "shell/lifecycle.h"

#include "shell/trans.h"

void StartUp(Trans&) {}
void LeaveIntro(Trans&) {}
void ShutDown(Trans&) {}
