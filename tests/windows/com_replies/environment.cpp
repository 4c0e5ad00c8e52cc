/*
 * Registers the shared environment of the reply tests during static initialization.
 */
#include "reply_support.h"

namespace {
testing::Environment* const kEnv =
    testing::AddGlobalTestEnvironment(new corvel::test::ReplyEnvironment);
}  // namespace
