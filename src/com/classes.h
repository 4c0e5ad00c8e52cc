// The library's 40 classes in one include: the entry object (twslsp.h) and
// the 39 wrappers, whose members the identity table binds (wrapper_classes.h,
// generated). A member a class does not override fails through its
// interface's defaults (defaults.h, generated).
#pragma once

#include "com/twslsp.h"
#include "com/wrapper_classes.h"
