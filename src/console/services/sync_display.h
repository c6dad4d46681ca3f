#pragma once
// A device's sync state where the user looks: its tree node's status line
// (label_tips_<n>, coloured while the record is not the device's) and, for the
// current device, the banner over every page (label_sync_banner), in the
// console's language. The state itself lives in the record (model/sync_state.h);
// this only shows it.
//
// User-interface thread only.

#include <string>

#include "model/device_record.h"

namespace velmora::console {

class PageContext;

// Status-line colours: a record the console cannot vouch for, and a device
// nothing may be sent to.
inline constexpr std::uint32_t kSyncDoubtBk = 0xFF5A4A1E;
inline constexpr std::uint32_t kSyncDoubtText = 0xFFFFD27A;
inline constexpr std::uint32_t kSyncBlockedBk = 0xFF5A2624;
inline constexpr std::uint32_t kSyncBlockedText = 0xFFFF9A8F;
// An offline device: a file's set of parameters, not a device on the line.
inline constexpr std::uint32_t kOfflineBk = 0xFF2B2F3A;
inline constexpr std::uint32_t kOfflineText = 0xFFB9C3FF;

// The banner's text for an offline device, naming it.
std::string OfflineBannerText(PageContext& ctx, const DeviceRecord& device);

// The node's status line (an offline device's: its name, unsaved mark and
// state) and, when the device is the current one, the banner.
void ShowSyncState(PageContext& ctx, const DeviceRecord& device);
// Every device's status line and the banner (a new selection, a language switch).
void ShowAllSyncStates(PageContext& ctx);
// The banner for the current device: hidden for one in sync, for the offline
// placeholder and when none is selected.
void ShowSyncBanner(PageContext& ctx);

}  // namespace velmora::console
