/*
 * Routes control notifications to handlers kept in a two-level map, first by notification type and
 * then by the sender's name. Bind and BindFamily fill the map. Find turns a notification into one
 * handler, with a substring fallback for the device tree's per-device controls, and Dispatch runs
 * a copy of it. A duplicate binding goes to the report chosen at construction; the default report
 * also counts it in a counter shared by the whole process.
 */
#include "console/services/notify_table.h"

#include <QtGlobal>

#include <atomic>

#include "platform/ui/control.h"
#include "console/services/control_names.h"

namespace velmora::console {

NotifyTable::NotifyTable(DuplicateReport on_duplicate) : on_duplicate_(std::move(on_duplicate)) {}

namespace {
// Shared by every NotifyTable in the process, not kept per instance.
std::atomic<int> duplicates_reported{0};
}  // namespace

int NotifyTable::DuplicatesReported() { return duplicates_reported.load(); }

void NotifyTable::ReportDuplicateLoudly(const std::string& type, const std::string& name) {
  ++duplicates_reported;
#ifndef NDEBUG
  // Debug builds stop here. Release builds log and return, and the first binding stays because
  // Bind has already refused the second.
  qFatal("velmora: \"%s\" is bound twice under \"%s\"", name.c_str(), type.c_str());
#else
  qCritical("velmora: \"%s\" is bound twice under \"%s\"; the first handler stays", name.c_str(),
            type.c_str());
#endif
}

bool NotifyTable::Bind(const std::string& type, const std::string& name, Handler handler) {
  auto& names = table_[type];
  // With no report set, a duplicate is refused silently; either way the existing handler is kept.
  if (names.count(name)) {
    if (on_duplicate_) on_duplicate_(type, name);
    return false;
  }
  names.emplace(name, std::move(handler));
  return true;
}

void NotifyTable::Bind(std::initializer_list<const char*> types, const std::string& name,
                       const Handler& handler) {
  for (const char* type : types) Bind(type, name, handler);
}

void NotifyTable::BindFamily(const std::string& type, std::string_view stem, const MemberHandler& handler,
                             bool with_all, int count) {
  // Each member's lambda captures its own n, so the handler gets 0..count-1 for the members and -1
  // for the all member. A duplicate member is reported by Bind, and the loop goes on with the
  // rest.
  for (int n = 0; n < count; ++n) Bind(type, names::Member(stem, n), [handler, n](ui::TNotifyUI& m) { handler(m, n); });
  if (with_all) Bind(type, names::AllMember(stem), [handler](ui::TNotifyUI& m) { handler(m, -1); });
}

bool NotifyTable::Unbind(const std::string& type, const std::string& name) {
  auto by_type = table_.find(type);
  return by_type != table_.end() && by_type->second.erase(name) > 0;
}

const NotifyTable::Handler* NotifyTable::Find(const ui::TNotifyUI& msg) const {
  auto by_type = table_.find(msg.sType);
  // A notification with no sender, or of a type that was never bound, finds nothing.
  if (by_type == table_.end() || !msg.pSender) return nullptr;
  const auto& names = by_type->second;
  const std::string& name = msg.pSender->GetName();
  auto found = names.find(name);
  if (found == names.end()) {
    // The device tree's controls are the constant plus "_n".
    const char* fallback = name.find(names::kEditDeviceName) != std::string::npos ? names::kEditDeviceName
                           : name.find(names::kButtonCircle) != std::string::npos ? names::kButtonCircle
                                                                                  : nullptr;
    if (!fallback) return nullptr;
    found = names.find(fallback);
    if (found == names.end()) return nullptr;
  }
  return &found->second;
}

bool NotifyTable::Dispatch(ui::TNotifyUI& msg) const {
  const Handler* handler = Find(msg);
  if (!handler) return false;
  // A copy: the handler may unbind its own entry (a device node's delete button).
  Handler call = *handler;
  call(msg);
  return true;
}

bool NotifyTable::IsBound(const std::string& type, const std::string& name) const {
  auto by_type = table_.find(type);
  return by_type != table_.end() && by_type->second.count(name) > 0;
}

std::size_t NotifyTable::size() const {
  std::size_t total = 0;
  // Counts bindings across every type, so a name bound under two types counts twice.
  for (const auto& [type, names] : table_) total += names.size();
  return total;
}

std::size_t NotifyTable::CountOf(const std::string& type) const {
  auto by_type = table_.find(type);
  return by_type == table_.end() ? 0 : by_type->second.size();
}

}  // namespace velmora::console
