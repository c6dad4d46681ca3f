#pragma once
// NotifyTable: where a control notification goes. Keyed by the notification type,
// then by the sending control's name, to one bound handler. A name occurs at most
// once under a type: binding it again is a programming error, reported through
// the table's duplicate report (fatal in debug builds; tests record it), and the
// first handler stays.
//
// Route, in this order: the type's bindings (none: base only); the sender (none:
// base only); the sender's name; on a miss, a name containing "edit_device_name"
// uses that binding, else one containing "button_circle" uses that one (the device
// tree's per-device controls); then the handler; and always the base class last.
//
// User-interface thread only.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "platform/ui/ui_types.h"

namespace velmora::console {

class NotifyTable {
 public:
  using Handler = std::function<void(ui::TNotifyUI&)>;
  // A family member's handler gets the member's number with the notification
  // (-1 for stem_all), so that no handler reads it back from the sender's name.
  using MemberHandler = std::function<void(ui::TNotifyUI&, int member)>;
  using DuplicateReport = std::function<void(const std::string& type, const std::string& name)>;

  // The default report stops a debug build and logs a critical message otherwise.
  explicit NotifyTable(DuplicateReport on_duplicate = ReportDuplicateLoudly);

  // False (and the duplicate report) when the name is already bound under the type.
  bool Bind(const std::string& type, const std::string& name, Handler handler);
  // The same handler under several types ("killfocus" and "return", "scroll" and
  // "direction").
  void Bind(std::initializer_list<const char*> types, const std::string& name, const Handler& handler);
  // stem_0 .. stem_<count-1>, and stem_all when `with_all`.
  void BindFamily(const std::string& type, std::string_view stem, const MemberHandler& handler,
                  bool with_all = false, int count = 8);
  bool Unbind(const std::string& type, const std::string& name);

  // Calls the bound handler, if any; true when one ran. The base is not called.
  bool Dispatch(ui::TNotifyUI& msg) const;
  // Dispatch, then `base` with the same notification, whatever happened.
  template <class Base>
  void Route(ui::TNotifyUI& msg, Base&& base) const {
    Dispatch(msg);
    base(msg);
  }

  bool IsBound(const std::string& type, const std::string& name) const;
  std::size_t size() const;
  std::size_t CountOf(const std::string& type) const;
  std::size_t TypeCount() const { return table_.size(); }

  static void ReportDuplicateLoudly(const std::string& type, const std::string& name);
  // How many duplicates the loud report has seen in this process (release builds
  // go on after one; tests look here).
  static int DuplicatesReported();

 private:
  const Handler* Find(const ui::TNotifyUI& msg) const;

  std::map<std::string, std::map<std::string, Handler>> table_;
  DuplicateReport on_duplicate_;
};

}  // namespace velmora::console
