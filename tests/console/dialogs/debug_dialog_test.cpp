// The serial monitor in the main window: toggled by its button, hidden on close,
// fed by the monitor refresh from the link engine while shown or hidden, hex with
// one frame per line, and its kept text capped under an hour of traffic.
#include "console/dialogs/debug_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <malloc.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "console/window/main_window.h"
#include "model/texts.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/text_controls.h"
#include "protocol/catalogue.h"
#include "protocol/frame_decoder.h"
#include "whole_file.h"
#include "platform/ui/basic_controls.h"
#include "window_fixture.h"
#include "ui_fixture.h"

namespace velmora::console {
namespace {

namespace fs = std::filesystem;
using namespace ui;
using ui::testing::Open;
using ui::testing::RunUntil;

// A line whose device says what the test feeds it; the monitor reader reads it.
struct Feed {
  std::mutex mutex;
  std::deque<std::uint8_t> bytes;
  std::map<Bytes, Bytes> answers;  // what the device says to a frame written
  void Answer(const Bytes& request, const Bytes& reply) {
    std::lock_guard lock(mutex);
    answers[request] = reply;
  }
  void Written(std::span<const std::uint8_t> frame) {
    std::lock_guard lock(mutex);
    const auto it = answers.find(Bytes(frame.begin(), frame.end()));
    if (it != answers.end()) bytes.insert(bytes.end(), it->second.begin(), it->second.end());
  }
  void Say(const Bytes& b) {
    std::lock_guard lock(mutex);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  bool Empty() {
    std::lock_guard lock(mutex);
    return bytes.empty();
  }
};
class FeedPort final : public Port {
 public:
  explicit FeedPort(std::shared_ptr<Feed> feed) : feed_(std::move(feed)) {}
  OpenResult Open(const std::string&, int) override {
    open_ = true;
    return {};
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  ReadResult Read(std::span<std::uint8_t> buffer) override {
    std::lock_guard lock(feed_->mutex);
    std::size_t n = 0;
    while (n < buffer.size() && !feed_->bytes.empty()) {
      buffer[n++] = feed_->bytes.front();
      feed_->bytes.pop_front();
    }
    return {n, false};
  }
  std::size_t Write(std::span<const std::uint8_t> bytes) override {
    feed_->Written(bytes);
    return bytes.size();
  }

 private:
  std::shared_ptr<Feed> feed_;
  std::atomic<bool> open_{false};
};

class Monitor : public velmora::testing::WindowFixture {
 protected:
  void SetUp() override {
    OpenWindow({"feed0"}, [feed = feed_] { return std::make_unique<FeedPort>(feed); });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(window_->link_engine().IsOpen());
  }
  void ClickDebug() { window_->GetPaintManager().SendNotify(window_->GetPaintManager().FindControl("button_debug"), "click"); }
  DebugDialog& Dialog() { return *window_->debug_dialog(); }
  bool Shown() { return Dialog().GetHWND() && Dialog().GetHWND()->isVisible(); }
  bool Shows(const std::string& text) {
    return RunUntil([&] { return Dialog().text().find(text) != std::string::npos; });
  }

  std::shared_ptr<Feed> feed_ = std::make_shared<Feed>();
};

TEST_F(Monitor, TextFromBeforeTheFirstOpeningAppearsAtTheFirstRefresh) {
  feed_->Say({'b', 'o', 'o', 't', '\n'});
  ASSERT_TRUE(RunUntil([&] { return feed_->Empty(); }));  // read into the engine's log
  EXPECT_EQ(window_->debug_dialog(), nullptr);
  ClickDebug();
  ASSERT_NE(window_->debug_dialog(), nullptr);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(Shows("boot\n")) << Dialog().text();
  EXPECT_EQ(Dialog().GetTitle(), "调试");
  EXPECT_TRUE(Dialog().GetHWND()->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(Monitor, TextArrivingWhileHiddenIsThereWhenShownAndClearEmptiesIt) {
  ClickDebug();
  ASSERT_TRUE(Shown());
  // Its own close button hides it; the main window's button toggles it.
  Dialog().GetPaintManager().SendNotify(Dialog().GetPaintManager().FindControl("button_close"), "click");
  EXPECT_FALSE(Shown());
  feed_->Say({'h', 'i', 'd', 'd', 'e', 'n', '\n'});
  EXPECT_TRUE(Shows("hidden\n"));
  EXPECT_FALSE(Shown());
  ClickDebug();
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Dialog().text(), "hidden\n");
  ClickDebug();
  EXPECT_FALSE(Shown());
  ClickDebug();
  Dialog().GetPaintManager().SendNotify(Dialog().GetPaintManager().FindControl("clear_button"), "click");
  EXPECT_EQ(Dialog().text(), "");
}

TEST_F(Monitor, EscapeHidesItAsItsCloseButtonDoes) {
  ClickDebug();
  ASSERT_TRUE(Shown());
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(Dialog().GetHWND(), &press);
  EXPECT_FALSE(Shown());
  EXPECT_NE(window_->debug_dialog(), nullptr) << "hidden, not gone";
}

TEST_F(Monitor, HexShowsOneFramePerLine) {
  ClickDebug();
  auto* hex = dynamic_cast<CCheckBoxUI*>(Dialog().GetPaintManager().FindControl("hex_checkbox"));
  ASSERT_NE(hex, nullptr);
  hex->SetCheck(true);
  ASSERT_TRUE(RunUntil([&] { return window_->link_engine().hex_monitor(); }));  // at the next refresh
  feed_->Say({0xA5, 0x06, 0xF2, 0x00, 0xE1, 0xD9, 0xA5, 0x06, 0xF7, 0x01, 0xD0, 0xCE});
  EXPECT_TRUE(Shows("A5 06 F2 00 E1 D9 \nA5 06 F7 01 D0 CE \n")) << Dialog().text();
}

// The decoded view: what the console sends and what comes back, by name and
// device, the made-up reply marked; the filters, pause and save.
Bytes StatusReply(std::uint8_t address) {
  return CommandFrame(FrameClass::kReply, address, protocol::op::kReadStatus).Raw(Bytes{1, 2, 3, 4, 5, 6, 7}).Finish();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; (next = text.find('\n', at)) != std::string::npos; at = next + 1)
    lines.push_back(text.substr(at, next - at));
  return lines;
}

bool AnyLineHas(const std::string& text, const std::vector<std::string>& parts) {
  for (const std::string& line : Lines(text)) {
    bool all = true;
    for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
    if (all) return true;
  }
  return false;
}

TEST_F(Monitor, TheDecodedViewNamesFramesBothWaysMarksMadeUpRepliesAndFilters) {
  ClickDebug();
  ASSERT_TRUE(RunUntil([&] { return Dialog().IsInitialized(); }));
  const std::int32_t language = window_->settings().language;
  feed_->Answer(protocol::ReadStatus(1), StatusReply(1));
  window_->link_engine().Enqueue(protocol::ReadStatus(1));
  window_->link_engine().Enqueue(protocol::ReadStatus(2));  // nobody at 2: the engine makes the reply up
  window_->link_engine().Enqueue(protocol::ReadInputGain(2, 0));
  const std::string made_up = Text(language, texts::kMonitorMadeUp);
  ASSERT_TRUE(RunUntil([&] { return AnyLineHas(Dialog().decoded_text(), {"ReadInputGain", "  >  2 "}); }, 10000))
      << Dialog().decoded_text();
  const std::string reply = " " + Text(language, texts::kMonitorReply);
  const std::string all = Dialog().decoded_text();
  EXPECT_TRUE(AnyLineHas(all, {"  >  1 ", "ReadStatus  ", "A5 07 F7 01 D0 00"})) << all;
  EXPECT_TRUE(AnyLineHas(all, {"  <  1 ", "ReadStatus" + reply, "A5 0D F8 01 D0"})) << all;
  EXPECT_TRUE(AnyLineHas(all, {"  <  2 ", "ReadStatus" + reply, made_up})) << all;
  EXPECT_FALSE(AnyLineHas(all, {"  <  1 ", made_up})) << all;

  // Device 2 only, then its ReadStatus only.
  auto* devices = dynamic_cast<CComboUI*>(Dialog().GetPaintManager().FindControl("combo_device"));
  auto* commands = dynamic_cast<CComboUI*>(Dialog().GetPaintManager().FindControl("combo_command"));
  ASSERT_NE(devices, nullptr);
  ASSERT_NE(commands, nullptr);
  ASSERT_EQ(devices->GetListCount(), 3);  // every device, 1, 2
  devices->SelectItem(2, true);
  EXPECT_EQ(Dialog().filter().address, 2);
  for (const std::string& line : Lines(Dialog().decoded_text())) EXPECT_NE(line.find("  2    "), std::string::npos) << line;
  EXPECT_TRUE(AnyLineHas(Dialog().decoded_text(), {"ReadInputGain"}));
  const auto& names = protocol::CommandNames();
  const int status = static_cast<int>(std::find(names.begin(), names.end(), "ReadStatus") - names.begin()) + 1;
  commands->SelectItem(status, true);
  EXPECT_EQ(Dialog().filter().command, "ReadStatus");
  const std::vector<std::string> shown = Lines(Dialog().decoded_text());
  ASSERT_GE(shown.size(), 3u);  // two attempts and the made-up reply
  for (const std::string& line : shown) {
    EXPECT_NE(line.find("  2    ReadStatus"), std::string::npos) << line;
    EXPECT_EQ(line.find("ReadInputGain"), std::string::npos) << line;
  }

  // Paused: frames are still decoded and kept, and shown once it goes on.
  auto* pause = dynamic_cast<CCheckBoxUI*>(Dialog().GetPaintManager().FindControl("pause_checkbox"));
  ASSERT_NE(pause, nullptr);
  pause->SetCheck(true);
  const std::string before = Dialog().decoded_text();
  const std::size_t kept = Dialog().frames().size();
  window_->link_engine().Enqueue(protocol::ReadStatus(2));
  ASSERT_TRUE(RunUntil([&] { return Dialog().frames().size() >= kept + 3; }, 10000));
  EXPECT_EQ(Dialog().decoded_text(), before);
  pause->SetCheck(false);
  ASSERT_TRUE(RunUntil([&] { return Lines(Dialog().decoded_text()).size() >= shown.size() + 3; }));

  // Saved as shown.
  const fs::path saved = settings_folder_.path() / "monitor.txt";
  dialogs_.AnswerNextFile(saved.string());
  Dialog().GetPaintManager().SendNotify(Dialog().GetPaintManager().FindControl("save_button"), "click");
  EXPECT_EQ(velmora::testing::ReadWholeFile(saved), Dialog().decoded_text());
  // A file that cannot be written is said, and nothing is lost from the view.
  dialogs_.AnswerNextFile((settings_folder_.path() / "no-such-folder" / "monitor.txt").string());
  const std::size_t boxes = dialogs_.messages().size();
  EXPECT_FALSE(Dialog().Save());
  ASSERT_EQ(dialogs_.messages().size(), boxes + 1);
  EXPECT_NE(dialogs_.messages().back().text.find(Fill(Text(language, texts::kMonitorSaveFailed), {""})),
            std::string::npos);
  EXPECT_FALSE(Dialog().decoded_text().empty());
}

TEST_F(Monitor, TheDecodedViewFollowsTheConsolesLanguage) {
  ClickDebug();
  ASSERT_TRUE(RunUntil([&] { return Dialog().IsInitialized(); }));
  window_->link_engine().Enqueue(protocol::ReadStatus(3));  // made up: nobody at 3
  for (const std::int32_t language : {0, 1}) {
    SCOPED_TRACE(language);
    window_->settings().language = language;
    const std::string marked = Text(language, texts::kMonitorMadeUp);
    ASSERT_TRUE(RunUntil([&] { return Dialog().decoded_text().find(marked) != std::string::npos; }, 10000))
        << Dialog().decoded_text();
    for (const ControlText& row : DebugDialogTexts())
      EXPECT_EQ(Dialog().GetPaintManager().FindControl(row.control)->GetText(), Text(language, row.text));
    auto* devices = dynamic_cast<CComboUI*>(Dialog().GetPaintManager().FindControl("combo_device"));
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(devices->GetItemText(0), Text(language, texts::kMonitorEveryDevice));
  }
}

// Resident memory of this process, in KiB, once the allocator has given back
// what it holds free.
long ResidentKiB() {
  ::malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

TEST(MonitorCap, AnHourOfTrafficKeepsTheTextUnderItsCapInWholeLines) {
  velmora::testing::UseProjectSkin();
  DebugDialog dialog;
  ASSERT_TRUE(dialog.Toggle());
  ASSERT_TRUE(RunUntil([&] { return dialog.IsInitialized(); }));
  ASSERT_TRUE(dialog.Toggle());  // hidden, as it is most of a working day, collecting
  // An hour of a busy line: every 200 ms refresh brings two 40-byte replies in hex
  // (one transaction about every 100 ms), numbered so that the order shows.
  const long before_kib = ResidentKiB();
  constexpr int kRefreshesPerHour = 3600 * 1000 / 200;
  std::string line(40 * 3, ' ');
  std::size_t fed = 0;
  for (int i = 0; i < kRefreshesPerHour; ++i) {
    std::string chunk;
    for (int r = 0; r < 2; ++r) {
      std::snprintf(line.data(), line.size(), "A5 28 F7 01 D0 %08d", i * 2 + r);
      line[23] = ' ';
      chunk += line + "\n";
    }
    fed += chunk.size();
    dialog.Append(chunk);
  }
  QApplication::processEvents();
  const long after_kib = ResidentKiB();
  const std::string kept = dialog.text();
  std::printf("monitor: %zu MiB fed, %zu KiB kept (cap %zu KiB), resident %ld -> %ld KiB\n", fed >> 20,
              kept.size() >> 10, DebugDialog::kDefaultKeptChars >> 10, before_kib, after_kib);
  EXPECT_GT(fed, 2 * DebugDialog::kDefaultKeptChars);
  EXPECT_LE(kept.size(), DebugDialog::kDefaultKeptChars);
  EXPECT_EQ(kept.size(), dialog.kept_chars());
  // Whole lines: it starts at a line's start and ends with the newest one.
  EXPECT_EQ(kept.rfind("A5 28 F7 01 D0 ", 0), 0u);
  EXPECT_EQ(kept.size() % (line.size() + 1), 0u);
  char newest[32];
  std::snprintf(newest, sizeof newest, "%08d", kRefreshesPerHour * 2 - 1);
  EXPECT_NE(kept.find(newest, kept.size() - line.size() - 1), std::string::npos);
#ifndef __SANITIZE_ADDRESS__  // AddressSanitizer keeps freed memory in quarantine
  EXPECT_LT(after_kib - before_kib, 64 * 1024) << "the monitor grew the process by more than 64 MiB";
#endif
}

}  // namespace
}  // namespace velmora::console
