// How a batch script is split into commands and words.
#include <gtest/gtest.h>

#include "cli/batch_script.h"

namespace {

using velmora::cli::ParseBatchScript;

// One table row: the script text, the expected words of each command with its 1-based source line,
// and, for a refused script, the error message with empty steps and lines.
struct Split {
  const char* text;
  std::vector<std::vector<std::string>> steps;  // empty with `error` for a refused script
  std::vector<int> lines;
  const char* error = "";
};

class BatchScript : public ::testing::TestWithParam<Split> {};

// A non-empty error string marks a refusal: the parser must return no steps and exactly that
// message; otherwise each command's words and line are compared in order.
TEST_P(BatchScript, SplitsAsTheShellDoes) {
  std::string error;
  const auto steps = ParseBatchScript(GetParam().text, error);
  if (*GetParam().error) {
    EXPECT_FALSE(steps);
    EXPECT_EQ(error, GetParam().error);
    return;
  }
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), GetParam().steps.size());
  for (std::size_t i = 0; i < steps->size(); ++i) {
    EXPECT_EQ((*steps)[i].words, GetParam().steps[i]) << i;
    EXPECT_EQ((*steps)[i].line, GetParam().lines[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, BatchScript,
    ::testing::Values(
        Split{"read --address 1 --out a.ini\n", {{"read", "--address", "1", "--out", "a.ini"}}, {1}},
        Split{"# nightly\n\n  scan  \r\npreset list --device Fill # the presets\n",
              {{"scan"}, {"preset", "list", "--device", "Fill"}}, {3, 4}},
        Split{"read --device \"Stage left\" --out 'my file.ini'", {{"read", "--device", "Stage left", "--out", "my file.ini"}}, {1}},
        Split{"preset rename 2 \"say \\\"hi\\\" \\\\ o\"", {{"preset", "rename", "2", "say \"hi\" \\ o"}}, {1}},
        Split{"read --out a\\ b.ini --device x#y", {{"read", "--out", "a b.ini", "--device", "x#y"}}, {1}},
        Split{"write --device '' f.ini", {{"write", "--device", "", "f.ini"}}, {1}},
        Split{"scan\nread --device \"Stage\n", {}, {}, "line 2: a quote or a backslash is not closed"},
        Split{"read --out 'a\n", {}, {}, "line 1: a quote or a backslash is not closed"},
        Split{"scan \\", {}, {}, "line 1: a quote or a backslash is not closed"}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
