// A request whose answer was lost on the line is asked again: the full read
// and the effects dump, one table. A few lost answers cost a re-ask each; an
// answer that never comes still ends the job after the same budget as before,
// and a reply to another request never fills the item's place.
#include <gtest/gtest.h>

#include <memory>

#include "emulated_devices.h"
#include "flow_rig.h"
#include "protocol/catalogue.h"
#include "protocol/effects_dump_job.h"
#include "protocol/read_all_job.h"

namespace velmora::protocol {
namespace {

using testing::EmulatedDevices;
using testing::FlowRig;

enum class Job { kRead, kDump };

struct ReAskCase {
  const char* name;
  Job job;
  int lost;        // answers to the chosen request that never arrive
  bool succeeds;
  int asks;        // times the chosen request went out
};

// The chosen request: the second EQ block of input 0, or effects block 1.
bool Chosen(Job job, const Bytes& q) {
  if (job == Job::kRead) return q[kOffOpcode] == op::kReadInputEq && q[5] == 0 && q[7] == 16;
  return q[kOffOpcode] == op::kReadEffectsBlock && q[5] == 1;
}

class ReAsk : public ::testing::TestWithParam<ReAskCase> {};

TEST_P(ReAsk, ALostAnswerIsAskedAgainWithinTheSameBudget) {
  const ReAskCase& c = GetParam();
  FlowRig rig;
  rig.AddDevice(1, 1);
  const EmulatedDevices device = EmulatedDevices::Sized(1, 1, 1);
  device.store().inputs[0].eq[20].gain = -700;
  auto asks = std::make_shared<int>(0);
  rig.link.set_responder([device, asks, c](const Bytes& q) -> std::vector<Bytes> {
    if (Chosen(c.job, q) && (*asks)++ < c.lost) return {};
    return device(q);
  });

  EffectsDumpJob* dump = nullptr;
  if (c.job == Job::kRead) {
    rig.flows->sequence().Start(kSyncPreDelayMs, SequenceKind::kReadAll, rig.devices[0]);
  } else {
    auto job = std::make_unique<EffectsDumpJob>(3);
    dump = job.get();
    rig.flows->sequence().Start(kEffectsDumpPreDelayMs, rig.devices[0], std::move(job));
  }
  const SequenceJob* job = rig.flows->sequence().job();
  rig.RunUntilKilled(timer_code::kSequenceTick);

  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{!c.succeeds});
  EXPECT_EQ(*asks, c.asks);
  if (c.job == Job::kRead) {
    const auto* read = static_cast<const ReadAllJob*>(job);
    if (c.succeeds) {
      EXPECT_EQ(rig.devices[0].EqualizerGain(kSideInput, 0, 20), -700);
    } else {  // the budget of one request, as before: 21 design ticks
      EXPECT_EQ(read->misses(), ReadAllJob::kMissLimit);
      EXPECT_EQ(read->step_index(), 3);
    }
  } else {
    if (c.succeeds) {
      ASSERT_EQ(dump->data().size(), device(ReadEffectsBlock(1, 0)).at(0).size() * 3 - 3 * 8);
    } else {
      EXPECT_EQ(dump->misses(), EffectsDumpJob::kMissLimit);
      EXPECT_EQ(dump->block(), 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    ReadAndDump, ReAsk,
    ::testing::Values(ReAskCase{"ReadOneLost", Job::kRead, 1, true, 2},
                      ReAskCase{"ReadThreeLost", Job::kRead, 3, true, 4},
                      ReAskCase{"ReadNeverAnswered", Job::kRead, 1000, false, ReadAllJob::kAsks},
                      ReAskCase{"DumpOneLost", Job::kDump, 1, true, 2},
                      ReAskCase{"DumpThreeLost", Job::kDump, 3, true, 4},
                      ReAskCase{"DumpNeverAnswered", Job::kDump, 1000, false, EffectsDumpJob::kAsks}),
    [](const auto& info) { return std::string(info.param.name); });

// A re-ask waits for the link: while the request is still queued or in
// flight nothing is asked twice.
TEST(ReAskWaits, NothingIsAskedAgainWhileTheLinkStillCarriesTheRequest) {
  FlowRig rig;
  rig.AddDevice(1, 1);
  rig.link.set_responder([](const Bytes&) { return std::vector<Bytes>{}; });
  rig.link.pending_sends_ = 1;  // the request never leaves the link
  rig.flows->sequence().Start(kSyncPreDelayMs, SequenceKind::kReadAll, rig.devices[0]);
  rig.RunUntilKilled(timer_code::kSequenceTick);
  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{true});
  EXPECT_EQ(rig.link.sent.size(), 1u);
}

// The dump takes a block only from the reply to its own request: the data of
// another block (a late answer) is a miss, and the right block follows.
TEST(ReAskWaits, TheDumpTakesNoOtherBlocksDataForTheOneItAskedFor) {
  FlowRig rig;
  rig.AddDevice(1, 1);
  const EmulatedDevices device = EmulatedDevices::Sized(1, 1, 1);
  rig.link.set_responder([device](const Bytes& q) -> std::vector<Bytes> {
    std::vector<Bytes> replies;
    if (q[kOffOpcode] == op::kReadEffectsBlock && q[5] == 1) replies = device(ReadEffectsBlock(1, 0));
    for (Bytes& r : device(q)) replies.push_back(std::move(r));
    return replies;
  });
  auto job = std::make_unique<EffectsDumpJob>(2);
  EffectsDumpJob& dump = *job;
  rig.flows->sequence().Start(kEffectsDumpPreDelayMs, rig.devices[0], std::move(job));
  rig.RunUntilKilled(timer_code::kSequenceTick);
  EXPECT_EQ(rig.owner.sequence_ends, std::vector<bool>{false});
  const Bytes block0 = device(ReadEffectsBlock(1, 0)).at(0);
  const Bytes block1 = device(ReadEffectsBlock(1, 1)).at(0);
  Bytes want(block0.begin() + 7, block0.end() - 1);
  want.insert(want.end(), block1.begin() + 7, block1.end() - 1);
  EXPECT_EQ(dump.data(), want);
}

}  // namespace
}  // namespace velmora::protocol
