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
  }
  return "";
}

}  // namespace velmora
