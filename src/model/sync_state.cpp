/*
 * Turns a device's sync state into the words the window and the CLI show. Each text is a
 * two-language pair looked up with Text; the banner and the address-conflict notice then go
 * through Fill, which puts the number, or the name and then the address, in place of %1 and %2.
 */
#include "model/sync_state.h"

#include "model/texts.h"

namespace velmora {

std::string SyncStateText(SyncState state, std::int32_t language) {
  switch (state) {
    case SyncState::kNotRead: return Text(language, texts::kSyncNotRead);
    case SyncState::kInSync: return Text(language, texts::kSyncInSync);
    case SyncState::kChangesNotSent: return Text(language, texts::kSyncChangesNotSent);
    case SyncState::kUnknown: return Text(language, texts::kSyncUnknown);
    case SyncState::kAddressConflict: return Text(language, texts::kSyncAddressConflict);
    case SyncState::kOffline: return Text(language, texts::kSyncOffline);
  }
  // The switch returns for all six states, so only a value outside the enum, such as one cast from
  // a stored byte, gets here.
  return "";
}

std::string SyncStateBannerText(SyncState state, std::uint32_t number, std::int32_t language) {
  const TextPair* text = nullptr;
  switch (state) {
    case SyncState::kNotRead: text = &texts::kSyncBannerNotRead; break;
    case SyncState::kInSync: return "";
    case SyncState::kChangesNotSent: text = &texts::kSyncBannerChangesNotSent; break;
    case SyncState::kUnknown: text = &texts::kSyncBannerUnknown; break;
    case SyncState::kAddressConflict: text = &texts::kSyncBannerAddressConflict; break;
    case SyncState::kOffline: text = &texts::kSyncBannerOffline; break;
  }
  // text stays null only for a value outside the enum, which gives an empty banner as kInSync
  // does; device 7 hands Fill the single value "7".
  return text ? Fill(Text(language, *text), {std::to_string(number)}) : "";
}

std::string AddressConflictText(std::int32_t language, const std::string& name, std::uint32_t address) {
  return Fill(Text(language, texts::kAddressConflict), {name, std::to_string(address)});
}

}  // namespace velmora
