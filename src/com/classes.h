// The library's 40 classes: the entry object and the 39 wrappers, whose
// members the identity table binds (wrapper_classes.h, generated). A member a
// class does not override fails through its interface's defaults (defaults.h,
// generated).
#pragma once

#include "base/error.h"
#include "com/defaults.h"
#include "com/messages.h"
#include "com/twslsp.h"
#include "com/wrapper_classes.h"

namespace corvel::com {

// A wrapper that a client created through its factory: it wraps nothing, so
// every member fails.
template <class Defaults>
class OverNothing : public Defaults {
 protected:
  [[noreturn]] void notBuilt() override { throw Error(messages::kWrapsNothing); }
};

}  // namespace corvel::com
