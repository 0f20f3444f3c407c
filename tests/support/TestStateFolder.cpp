// Linked into each test program: journals of unfinished saves and versions
// of saves go to the build tree, never to the user's own folders, from
// before main on.

#include "support/DataFolder.h"
#include "support/StateFolder.h"

namespace {

const karben::test::StateFolder kTestStateFolder{KARBEN_TEST_STATE_DIR};
const karben::test::DataFolder kTestDataFolder{KARBEN_TEST_STATE_DIR "-data"};

} // namespace
