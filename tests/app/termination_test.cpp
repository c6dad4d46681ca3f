// The console ended without a question: the signal is seen on the
// user-interface thread, in its event loop, where the unsaved work can be kept.
#include "app/termination.h"

#include <gtest/gtest.h>

#include <QThread>

#include <signal.h>

#include <vector>

#include "ui_fixture.h"

namespace velmora {
namespace {

TEST(TerminationWatch, SigtermAndSighupRunTheEndingOnTheUserInterfaceThread) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    std::vector<int> seen;
    bool on_ui_thread = false;
    TerminationWatch watch([&](int which) {
      seen.push_back(which);
      on_ui_thread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    ASSERT_TRUE(watch.installed());
    ASSERT_EQ(::raise(signal), 0);
    // Not from inside the handler: only once the event loop runs.
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(ui::testing::RunUntil([&] { return !seen.empty(); }, 2000)) << signal;
    EXPECT_EQ(seen, std::vector<int>{signal});
    EXPECT_TRUE(on_ui_thread);
  }
}

}  // namespace
}  // namespace velmora
