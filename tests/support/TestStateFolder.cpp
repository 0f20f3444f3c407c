// Linked into each test program: journals of unfinished saves go to the
// build tree, never to the user's own state folder, from before main on.

#include "support/StateFolder.h"

namespace {

const karben::test::StateFolder kTestStateFolder{KARBEN_TEST_STATE_DIR};

} // namespace
