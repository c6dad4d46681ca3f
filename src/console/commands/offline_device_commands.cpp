/*
 * Runs the File menu's offline devices: a parameter file opened as a device that exists only in
 * the console, a new one from chosen channel counts, saving, sending its set to a device on the
 * line, closing, and the recent files. Each offline device lives in the context's offline list,
 * gets its id, state entry and tree node in Add, and is found again by id or record after every
 * dialog, because a modal loop may close it meanwhile. Opens and saves go through the
 * parameter-file reader and writer and then Remember, which keeps the recent list loaded lazily
 * from the settings folder. Sending copies the offline record over the chosen line device, keeping
 * that device's identity, and proves it with a write-all sequence behind SequenceWait.
 */
#include "console/commands/offline_device_commands.h"

#include <algorithm>
#include <system_error>

#include "model/device_list.h"
#include "model/file_names.h"
#include "model/offline_devices.h"
#include "model/parameter_file.h"
#include "model/parameter_file_shape.h"
#include "model/recent_files.h"
#include "model/texts.h"
#include "model/wire_text.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal_dialog.h"
#include "platform/ui/window.h"
#include "protocol/flows.h"
#include "protocol/proven_write_all_job.h"
#include "console/commands/device_command_support.h"
#include "console/commands/parameter_file_commands.h"
#include "console/commands/sequence_wait.h"
#include "console/pages/device_tree.h"
#include "console/services/control_names.h"
#include "console/services/notify_table.h"
#include "console/services/page_context.h"
#include "console/services/sync_display.h"

namespace velmora::console {

using namespace ui;

namespace {

ui::FileDialogRequest OfflineFileDialog(PageContext& ctx, bool save, const std::string& name) {
  ui::FileDialogRequest request;
  request.save = save;
  request.title = ctx.Text(save ? texts::kOfflineSaveTitle : texts::kOfflineOpenTitle);
  request.filters = {{ctx.Text(texts::kIniFiles), "*.ini"}};
  request.initial_folder = "./";
  // Parameter files, wherever they are saved or opened from: the same last folders.
  request.remember_as = save ? "ParameterFileSave" : "ParameterFileOpen";
  // An empty name proposes no file name; a device named "Hall" proposes "Hall.ini".
  if (save && !name.empty()) request.default_name = name + ".ini";
  return request;
}

// The name an offline device shows: its file's name without the extension,
// in the devices' code page as a record holds names (cut to a device name's
// length by the record).
std::string RecordName(PageContext& ctx, const std::string& shown) {
  // When the text cannot be encoded in the configured code page (no value comes back), the
  // placeholder name stands in, so an open or save never fails over a name.
  if (auto bytes = EncodeWireText(shown, ctx.Settings().config_code_page)) return *bytes;
  return std::string(kPlaceholderName);
}

// Opened and saved paths are compared and remembered in this form, so "./sets/../Hall.ini" and
// "Hall.ini" from the same working folder name one file; if the path cannot be made absolute, the
// path as given is normalised instead.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

// The chooser answers with an option's index, so index i stands for i + 1 channels.
std::vector<std::string> Counts() {
  std::vector<std::string> options;
  for (std::size_t n = 1; n <= kChannels; ++n) options.push_back(std::to_string(n));
  return options;
}

}  // namespace

OfflineDeviceCommands::OfflineDeviceCommands(PageContext& context, DeviceTree& tree, protocol::Flows& flows,
                                             SequenceWait& wait, const std::filesystem::path& settings_folder)
    : ctx_(context),
      tree_(tree),
      flows_(flows),
      wait_(wait),
      settings_folder_(settings_folder) {
  // Closing a node from its button goes through Close, so unsaved changes are asked about there
  // too.
  tree_.SetOfflineCloseHandler([this](std::uint32_t id) { Close(id); });
}

void OfflineDeviceCommands::Bind(NotifyTable& table) {
  table.Bind("itemclick", names::kMenuItemOpenOffline, [this](TNotifyUI&) { Open(); });
  table.Bind("itemclick", names::kMenuItemNewOffline, [this](TNotifyUI&) { New(); });
  table.Bind("itemclick", names::kMenuItemSaveOffline, [this](TNotifyUI&) { Save(); });
  table.Bind("itemclick", names::kMenuItemSendToDevice, [this](TNotifyUI&) { SendToDevice(); });
  // The recent items are one family of kRecentMenuItems members; the handler gets the member's
  // index, which OpenRecent checks against the list's length.
  table.BindFamily("itemclick", names::kMenuItemRecent, [this](TNotifyUI&, int n) { OpenRecent(n); },
                   false, names::kRecentMenuItems);
}

std::optional<std::vector<int>> OfflineDeviceCommands::Choose(const std::string& title,
                                                              const std::vector<ChoiceRow>& rows) {
  // A chooser given by SetChooser replaces the modal dialog entirely.
  if (chooser_) return chooser_(title, rows);
  ChoiceDialog dialog(title, rows, ctx_.Text(texts::kOk), ctx_.Text(texts::kCancel));
  // Anything but a confirmation, such as Cancel or closing the dialog, counts as no choice.
  if (RunModal(dialog, ctx_.Window().GetHWND(), title) != ChoiceDialog::kConfirmed) return std::nullopt;
  return dialog.chosen();
}

OfflineDevice* OfflineDeviceCommands::CurrentOffline() {
  // Null when nothing is current or the current device is one on the line.
  return FindOffline(ctx_.OfflineDevices(), ctx_.CurrentDevice());
}

OfflineDevice& OfflineDeviceCommands::Add(OfflineDevice device) {
  // Ids start at 1 and only grow, so an id freed by Close is never handed out again and an id kept
  // across a dialog cannot come to match another device.
  device.id = next_id_++;
  // The state is set here whatever the caller passed.
  device.record.sync = SyncState::kOffline;
  OfflineDevice& added = ctx_.OfflineDevices().emplace_back(std::move(device));
  ctx_.States().Create(OfflineDeviceKey(added.id));
  tree_.AddOfflineNode(added);
  tree_.SelectOfflineNode(added.id);
  return added;
}

const std::vector<std::string>& OfflineDeviceCommands::recent() {
  // Setting.ini is read once the window knows its folder, not when the parts are made.
  if (!recent_loaded_) {
    recent_ = LoadRecentFiles(settings_folder_);
    recent_loaded_ = true;
  }
  return recent_;
}

void OfflineDeviceCommands::Remember(const std::string& path) {
  // Loads the list first; otherwise a note made before any load would store a list holding only
  // this path and drop the stored ones.
  recent();
  NoteRecentFile(recent_, path);
  // The list holds for this run either way; a Setting.ini that cannot be
  // written is told by the settings that fail on it, not by every open.
  StoreRecentFiles(recent_, settings_folder_);
}

// --- Open and New ---------------------------------------------------------------------------

void OfflineDeviceCommands::Open() {
  // A cancelled dialog does nothing.
  if (const std::optional<std::string> path = AskForFile(ctx_, OfflineFileDialog(ctx_, false, {}))) OpenFile(*path);
}

bool OfflineDeviceCommands::OpenFile(const std::string& chosen) {
  const std::string path = AbsolutePath(chosen);
  // Compared as absolute, normalised paths: a file open already is selected and told, not opened
  // twice.
  for (OfflineDevice& open : ctx_.OfflineDevices()) {
    if (open.path != path) continue;
    tree_.SelectOfflineNode(open.id);
    ShowTip(ctx_, Fill(ctx_.Text(texts::kOfflineAlreadyOpen), {path}), MB_ICONINFORMATION);
    return false;
  }
  std::string error;
  const std::optional<ParameterFileShape> shape = ReadParameterFileShape(path, error);
  // Counts outside 1..kChannels are refused even when the reader reported no error, with the same
  // text as a mismatch against a placeholder record.
  if (shape && (shape->inputs < 1 || shape->inputs > kChannels || shape->outputs < 1 || shape->outputs > kChannels)) {
    error = ShapeMismatchText(*shape, MakePlaceholderRecord());
  }
  // A shape that came back with an error text is refused as well.
  if (!shape || !error.empty()) {
    ShowTip(ctx_, ctx_.Text(texts::kNotAParameterFile) + path + " (" + error + ")", MB_ICONWARNING);
    return false;
  }
  const std::string stem = std::filesystem::path(path).stem().string();
  // Address 0, no chip id, the file's counts, and the name from the file's stem: "C:\sets\Hall
  // A.ini" gives "Hall A".
  OfflineDevice device{DeviceRecord(0, std::nullopt, shape->inputs, shape->outputs, RecordName(ctx_, stem)), path};
  // What the file holds beyond its channels' values is asked about as for a
  // device (numbers that are none, parameters missing).
  if (!AcceptParameterFile(ctx_, device.record, path)) return false;
  // Nothing is added when the read fails, so a refused file leaves no half-filled device behind.
  const ParameterFileRead read = ReadParameterFile(&device.record, path);
  if (!read.status.ok) {
    ShowTip(ctx_, ctx_.Text(texts::kNotAParameterFile) + path + " (" + read.status.reason + ")", MB_ICONWARNING);
    return false;
  }
  // Added and remembered only after a good read; the clamped count is told once the device is
  // shown.
  Add(std::move(device));
  Remember(path);
  if (read.clamped_values > 0)
    ShowTip(ctx_, Fill(ctx_.Text(texts::kOfflineValuesOutOfRange), {std::to_string(read.clamped_values)}),
            MB_ICONINFORMATION);
  return true;
}

void OfflineDeviceCommands::New() {
  // Both rows start at index 7, that is 8 channels.
  const std::optional<std::vector<int>> counts =
      Choose(ctx_.Text(texts::kOfflineNewTitle), {{ctx_.Text(texts::kOfflineInputs), Counts(), 7},
                                                  {ctx_.Text(texts::kOfflineOutputs), Counts(), 7}});
  if (!counts || counts->size() != 2) return;
  // An index outside 0..7 is clamped, so counts stay 1..8: index 3 gives 4 channels.
  const auto inputs = static_cast<std::uint32_t>(std::clamp((*counts)[0], 0, 7) + 1);
  const auto outputs = static_cast<std::uint32_t>(std::clamp((*counts)[1], 0, 7) + 1);
  const std::string name =
      Fill(ctx_.Text(texts::kOfflineNewName), {std::to_string(inputs), std::to_string(outputs)});
  // An empty path makes the first Save ask where to write.
  Add(OfflineDevice{NewDesignRecord(inputs, outputs, RecordName(ctx_, name)), {}});
}

// --- Save -------------------------------------------------------------------------------------

void OfflineDeviceCommands::Save() {
  OfflineDevice* device = CurrentOffline();
  if (!device) {
    ShowTip(ctx_, ctx_.Text(texts::kOfflineNoneSelected), MB_ICONINFORMATION);
    return;
  }
  // A device that belongs to no file yet asks where.
  if (device->path.empty()) {
    SaveAs(*device);
    return;
  }
  SaveTo(*device, device->path);
}

void OfflineDeviceCommands::SaveAs(OfflineDevice& device) {
  // The record holds its name in the devices' code page; the dialog's default name is that name
  // decoded.
  const std::string name = DecodeWireText(device.record.name, ctx_.Settings().config_code_page);
  const std::optional<std::string> chosen = AskForFile(ctx_, OfflineFileDialog(ctx_, true, name));
  if (!chosen) return;
  // The dialog ran a loop of its own: the device may have been closed meanwhile.
  OfflineDevice* still = FindOffline(ctx_.OfflineDevices(), &device.record);
  // WithExtension gives the chosen name the parameter file's extension.
  if (still) SaveTo(*still, WithExtension(*chosen, kParameterFileExtension));
}

bool OfflineDeviceCommands::SaveTo(OfflineDevice& device, const std::string& chosen) {
  const std::string path = AbsolutePath(chosen);
  // Written first: on failure the device keeps its path, name and unsaved state.
  const profile::Status written = WriteParameterFile(&device.record, path);
  if (!written.ok) {
    ShowTip(ctx_, Fill(ctx_.Text(texts::kOfflineSaveFailed), {path, written.reason}), MB_ICONWARNING);
    return false;
  }
  // Only a save to another file moves the device to that file and renames it after the stem:
  // saving "2 x 4" as "D:\Hall.ini" names it "Hall".
  if (device.path != path) {
    device.path = path;
    device.record.SetName(RecordName(ctx_, std::filesystem::path(path).stem().string()));
  }
  device.unsaved = false;
  // The node is drawn again with the new name and the cleared unsaved mark.
  tree_.ShowOfflineNode(device);
  Remember(path);
  return true;
}

// --- Send to a device on the line ------------------------------------------------------------

void OfflineDeviceCommands::SendToDevice() {
  OfflineDevice* offline = CurrentOffline();
  if (!offline) {
    ShowTip(ctx_, ctx_.Text(texts::kOfflineNoneSelected), MB_ICONINFORMATION);
    return;
  }
  if (ctx_.Devices().empty()) {
    ShowTip(ctx_, ctx_.Text(texts::kOfflineNoDeviceOnLine), MB_ICONINFORMATION);
    return;
  }
  std::vector<std::string> targets;
  // One caption per line device, in the order of ctx_.Devices(), so the chosen index maps back
  // into that list.
  for (const DeviceRecord& device : ctx_.Devices())
    targets.push_back(ctx_.DeviceCaption(device) + "  (" +
                      Fill(ctx_.Text(texts::kChannelCounts), {std::to_string(device.channel_count[kSideInput]),
                                                               std::to_string(device.channel_count[kSideOutput])}) +
                      ")");
  // The id is kept because the modal choice below may close the device and leave the pointer
  // dangling.
  const std::uint32_t id = offline->id;
  const std::optional<std::vector<int>> chosen =
      Choose(ctx_.Text(texts::kOfflineSendTitle), {{ctx_.Text(texts::kOfflineTarget), targets, 0}});
  // Cancel, a wrong row count, or an index past the list (which may have shrunk during the dialog)
  // sends nothing.
  if (!chosen || chosen->size() != 1 || (*chosen)[0] < 0 ||
      static_cast<std::size_t>((*chosen)[0]) >= ctx_.Devices().size())
    return;
  // The choice ran a loop of its own: both are looked up again.
  offline = nullptr;
  for (OfflineDevice& device : ctx_.OfflineDevices())
    if (device.id == id) offline = &device;
  DeviceRecord* target = &ctx_.Devices()[static_cast<std::size_t>((*chosen)[0])];
  if (!offline) return;
  const DeviceRecord& source = offline->record;
  // Both counts must match: a 2 x 4 set is not sent to a 4 x 4 device.
  if (target->channel_count != source.channel_count) {
    ShowTip(ctx_,
            Fill(ctx_.Text(texts::kOfflineCountsDiffer),
                 {ctx_.DeviceCaption(*target), std::to_string(target->channel_count[kSideInput]),
                  std::to_string(target->channel_count[kSideOutput]), std::to_string(source.channel_count[kSideInput]),
                  std::to_string(source.channel_count[kSideOutput])}),
            MB_ICONWARNING);
    return;
  }
  // A device whose address conflicts with another is not written.
  if (target->sync == SyncState::kAddressConflict) {
    ShowTip(ctx_,
            Fill(ctx_.Text(texts::kOfflineDeviceBlocked),
                 {ctx_.DeviceCaption(*target), SyncStateText(target->sync, ctx_.Settings().language)}),
            MB_ICONWARNING);
    return;
  }
  // The device's record takes the offline set of parameters; what makes it
  // that device (address, chip id, name, band counts, presets, levels) stays.
  DeviceRecord sent = source;
  sent.address = target->address;
  sent.chip_id = target->chip_id;
  sent.name = target->name;
  sent.preset_names = target->preset_names;
  sent.current_preset = target->current_preset;
  sent.energy = target->energy;
  sent.equalizer_band_count = target->equalizer_band_count;
  // Until the read-back proves it, the record is not what the device holds.
  sent.sync = SyncState::kUnknown;
  *target = sent;
  // The address is kept because the record is looked up again by it after the wait's own loop.
  const std::uint32_t address = target->address;
  const std::string text = ctx_.Text(texts::kSynchronizingTo);
  SetTipLabel(ctx_, address, text);
  // Pages are redrawn only when some device is shown, so they show the new values.
  if (ctx_.CurrentDevice()) ctx_.RefreshAllPages();
  protocol::TransferSequence& sequence = flows_.sequence();
  // Written and read back whatever the verify option says: a set prepared
  // away from the device is only sent once it is proven there.
  const SequenceWait::Outcome outcome = wait_.Run(text, [&] {
    // Looked up again inside the wait; a device gone from the list by then gets no sequence.
    if (DeviceRecord* device = FindDevice(ctx_.Devices(), address))
      sequence.Start(protocol::kWriteAllPreDelayMs, *device,
                     std::make_unique<protocol::ProvenWriteAllJob>(ctx_.Settings()));
  });
  // When the console is quitting, the labels and state are left alone.
  if (outcome == SequenceWait::Outcome::kQuitting) return;
  ClearTipLabel(ctx_, address, text);
  // Shows whether the read-back proved the set, from the record as it stands after the sequence.
  if (const DeviceRecord* written = FindDevice(ctx_.Devices(), address)) ShowSyncState(ctx_, *written);
}

// --- Close -------------------------------------------------------------------------------------

bool OfflineDeviceCommands::Close(std::uint32_t id) {
  OfflineDeviceList& list = ctx_.OfflineDevices();
  auto found = std::find_if(list.begin(), list.end(), [id](const OfflineDevice& d) { return d.id == id; });
  // An unknown id, such as a node already closed, closes nothing.
  if (found == list.end()) return false;
  if (found->unsaved) {
    const std::string name = DecodeWireText(found->record.name, ctx_.Settings().config_code_page);
    // Cancel, or a save that failed or was cancelled, keeps the device open.
    if (!SavedOrDiscarded(Fill(ctx_.Text(texts::kOfflineCloseUnsaved), {name}), {id})) return false;
    // The question (and a save's file dialog) ran a loop of its own.
    found = std::find_if(list.begin(), list.end(), [id](const OfflineDevice& d) { return d.id == id; });
    if (found == list.end()) return false;
  }
  // Taken before the erase, while the record still exists to compare against.
  const bool was_current = ctx_.CurrentDevice() == &found->record;
  tree_.RemoveOfflineNode(id);
  list.erase(found);
  // Pages and banner are redrawn when the closed device was shown, or when another device is
  // current.
  if (was_current || ctx_.CurrentDevice()) {
    ctx_.RefreshAllPages();
    ShowSyncBanner(ctx_);
  }
  return true;
}

bool OfflineDeviceCommands::MayCloseWindow() {
  std::string names;
  std::vector<std::uint32_t> ids;
  for (const OfflineDevice& device : ctx_.OfflineDevices())
    if (device.unsaved) {
      // Names joined with ", ", as in "Hall, Stage"; the ids let each of them be saved.
      names += (names.empty() ? "" : ", ") + DecodeWireText(device.record.name, ctx_.Settings().config_code_page);
      ids.push_back(device.id);
    }
  if (names.empty() || SavedOrDiscarded(Fill(ctx_.Text(texts::kOfflineQuitUnsaved), {names}), ids)) {
    // Nothing unsaved is lost now, so recovery files kept this run are not needed.
    DropKeptThisRun();
    return true;
  }
  return false;
}

bool OfflineDeviceCommands::SavedOrDiscarded(const std::string& text, const std::vector<std::uint32_t>& ids) {
  // The values follow the order of the answers below.
  enum Answer { kSave, kDiscard, kCancel };
  ui::Question question;
  question.text = text;
  question.caption = ctx_.Text(texts::kQuestion);
  question.icon = MB_ICONWARNING;
  question.answers = {ctx_.Text(texts::kAnswerSave), ctx_.Text(texts::kAnswerDiscard), ctx_.Text(texts::kCancel)};
  // Return saves, Escape stays: neither loses the changes.
  question.default_answer = kSave;
  question.cancel_answer = kCancel;
  const int answer = ctx_.Ask(question);
  // Discard lets them go without touching any file.
  if (answer == kDiscard) return true;
  // Cancel, or any other answer such as closing the box, keeps everything.
  if (answer != kSave) return false;
  for (const std::uint32_t id : ids) {
    // Looked up by id each time, since an earlier save's dialog may have closed a device; one gone
    // or already saved is skipped.
    OfflineDevice* device = FindById(id);
    if (!device || !device->unsaved) continue;
    if (device->path.empty()) SaveAs(*device);
    else SaveTo(*device, device->path);
    // A save that failed (said why) or whose file dialog was cancelled keeps
    // the console, or the device, open.
    if ((device = FindById(id)) && device->unsaved) return false;
  }
  // Reached only when every listed device still open was saved; a failure stops early, and those
  // saved before it stay saved.
  return true;
}

OfflineDevice* OfflineDeviceCommands::FindById(std::uint32_t id) {
  // Null when the device has been closed.
  for (OfflineDevice& device : ctx_.OfflineDevices())
    if (device.id == id) return &device;
  return nullptr;
}

// --- Recent files ------------------------------------------------------------------------------

void OfflineDeviceCommands::OpenRecent(int n) {
  recent();
  // An index past the list, which may be shorter than the menu, opens nothing.
  if (n < 0 || static_cast<std::size_t>(n) >= recent_.size()) return;
  const std::string path = recent_[static_cast<std::size_t>(n)];
  std::error_code error;
  // A file gone (or not a regular file, or not checkable) is dropped from the list and the list
  // stored at once, so the menu no longer offers it.
  if (!std::filesystem::is_regular_file(path, error)) {
    std::erase(recent_, path);
    StoreRecentFiles(recent_, settings_folder_);
    ShowTip(ctx_, Fill(ctx_.Text(texts::kRecentMissing), {path}), MB_ICONINFORMATION);
    return;
  }
  OpenFile(path);
}

void OfflineDeviceCommands::FillRecentItems(CPaintManagerUI& menu) {
  recent();
  // Files gone since are dropped before the menu shows; Setting.ini is written only when something
  // was dropped.
  if (DropMissingRecentFiles(recent_) > 0) StoreRecentFiles(recent_, settings_folder_);
  if (CControlUI* title = menu.FindControl(names::kMenuItemRecentTitle))
    title->SetText(ctx_.Text(texts::kRecentFiles) + (recent_.empty() ? "  " + ctx_.Text(texts::kRecentNone) : ""));
  for (int n = 0; n < names::kRecentMenuItems; ++n) {
    CControlUI* item = menu.FindControl(names::Member(names::kMenuItemRecent, n));
    if (!item) continue;
    // Items past the list's end are hidden.
    const bool used = static_cast<std::size_t>(n) < recent_.size();
    item->SetVisible(used);
    if (!used) continue;
    const std::filesystem::path path(recent_[static_cast<std::size_t>(n)]);
    // Numbered from 1 with the file name only, the full path as tooltip: item 0 for
    // "C:\sets\Hall.ini" reads "1  Hall.ini".
    item->SetText(std::to_string(n + 1) + "  " + path.filename().string());
    item->SetToolTip(path.string());
  }
}

}  // namespace velmora::console
