// The production's 22 effect types: the one table that names them all, with
// the effect types of fx/ and meshfx/ side by side. It lives with the demo,
// which sits above both folders, so neither of them needs the other.
#pragma once
#include "fx/registry.h"

// Registers the 22 effect types in their fixed order into registry; lookups
// go through them in this order and ignore letter case. Always Ok.
ErrorCode registerStandardEffects(EffectRegistry& registry);
