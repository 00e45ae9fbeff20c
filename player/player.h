// The player's composition: one demo and one OpenGL driver with its video
// page, registered with the Os by the entry point before its first setup
// and taken away after the last run.
#pragma once
#include "kernel/error.h"

class Os;

ErrorCode registerApplication(Os& os);
void unregisterApplication(Os& os);
