// The library's 40 classes. A member a class does not override fails through
// its interface's defaults (defaults.h, generated).
#pragma once

#include "base/error.h"
#include "com/adjustment_wrappers.h"
#include "com/defaults.h"
#include "com/messages.h"
#include "com/reply_wrappers.h"
#include "com/request_wrappers.h"

namespace corvel::com {

// The entry object, the one class clients create themselves.
class Twslsp final : public IwslspDefaults {};

// A wrapper that a client created through its factory: it wraps nothing, so
// every member fails.
template <class Defaults>
class OverNothing : public Defaults {
 protected:
  [[noreturn]] void notBuilt() override { throw Error(messages::kWrapsNothing); }
};

}  // namespace corvel::com
