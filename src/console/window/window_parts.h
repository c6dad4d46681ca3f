#pragma once
// The pages and commands of the main window, made and bound from one list
// (WindowParts::MakeParts in window_parts.cpp). Adding a page is its class and
// one line there: the line makes it, binds its notifications and registers its
// refreshes (in the list's order, which is the order the refreshes run in).
// The window reaches a part it routes to by its class (Get<DeviceTree>()).
//
// User-interface thread only.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "model/program_settings.h"

namespace velmora {
class DeviceLink;
}  // namespace velmora

namespace velmora::protocol {
class Flows;
}  // namespace velmora::protocol

namespace velmora::console {

class NotifyTable;
class PageContext;
class PageRefreshTable;

// What the pages and commands are made from; every reference outlives the parts.
struct WindowServices {
  PageContext& context;
  NotifyTable& notify;
  PageRefreshTable& refresh;
  protocol::Flows& flows;
  DeviceLink& link;
  // The language switch changes the settings and writes Setting.ini in the folder.
  ProgramSettings& settings;
  const std::filesystem::path& settings_folder;
  // Every page from the current device, with the channels it has (after a copy).
  std::function<void()> refresh_pages;
};

class WindowParts {
 public:
  explicit WindowParts(WindowServices services);
  // The parts go in the reverse of the order they were made.
  ~WindowParts();
  WindowParts(const WindowParts&) = delete;
  WindowParts& operator=(const WindowParts&) = delete;

  // The one part of class `Part`; the list makes each class once.
  template <class Part>
  Part& Get() const {
    return *static_cast<Part*>(by_class_.at(std::type_index(typeid(Part))));
  }

  std::size_t size() const { return parts_.size(); }

 private:
  struct Holder {
    virtual ~Holder() = default;
  };
  template <class Part>
  struct Owned final : Holder {
    template <class... Args>
    explicit Owned(Args&&... args) : part(std::forward<Args>(args)...) {}
    Part part;
  };

  // The list.
  void MakeParts();

  // Makes the part, keeps it and binds it: its notifications, and its refreshes
  // when it has pages.
  template <class Part, class... Args>
  Part& Add(Args&&... args) {
    auto owned = std::make_unique<Owned<Part>>(std::forward<Args>(args)...);
    Part& part = owned->part;
    parts_.push_back(std::move(owned));
    by_class_.emplace(std::type_index(typeid(Part)), &part);
    if constexpr (requires { part.Bind(services_.notify, services_.refresh); })
      part.Bind(services_.notify, services_.refresh);
    else if constexpr (requires { part.Bind(services_.notify); })
      part.Bind(services_.notify);
    else if constexpr (requires { part.Bind(); })
      part.Bind();
    return part;
  }

  WindowServices services_;
  std::vector<std::unique_ptr<Holder>> parts_;  // in the order made
  std::map<std::type_index, void*> by_class_;
};

}  // namespace velmora::console
