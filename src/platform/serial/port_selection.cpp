/*
 * Keeps the console's port choice in step with a PortControl and the window title. ProbePorts and
 * SwitchPort close whatever is open before opening anything, because an open port refuses another
 * Open. Open names are tracked apart from the title suffix, so a removal can drop the suffix even
 * after the port closed itself. The present set changes on probes and hot-plug events.
 */
#include "platform/serial/port_selection.h"

#include "platform/serial/port_label.h"

namespace velmora {

PortSelection::PortSelection(PortControl& port, TitleLabel label, int baud)
    : port_(port), label_(std::move(label)), baud_(baud) {}

ProbeReport PortSelection::ProbePorts(const std::vector<std::string>& candidates) {
  ProbeReport report;
  DropTitleSuffix();
  // Closed first, since Open on a port that is already open fails with kAlreadyOpen.
  port_.Close();
  open_name_.clear();
  present_.clear();
  std::string first;
  for (const std::string& name : candidates) {
    const OpenResult result = port_.Open(name, baud_);
    if (!result) {
      report.refused.emplace_back(name, result);
      continue;
    }
    // Each candidate is closed again at once, so the next can be tried and only the first stays
    // chosen.
    port_.Close();
    if (first.empty()) first = name;
    present_.insert(name);
  }
  // No candidate opened: nothing is open, and the report holds only refusals.
  if (first.empty()) return report;

  // The first port is opened again; if that now fails, no port is open, yet the name stays in the
  // present set.
  const OpenResult result = port_.Open(first, baud_);
  if (!result) {
    report.refused.emplace_back(first, result);
    return report;
  }
  open_name_ = first;
  ShowInTitle(first);
  report.opened = first;
  return report;
}

ProbeReport PortSelection::ProbePorts(const PortSource& source) {
  return ProbePorts(source.explicit_ports.empty() ? EnumeratePorts(source.roots)
                                                  : source.explicit_ports);
}

OpenResult PortSelection::SwitchPort(const std::string& name) {
  // The suffix goes even when the port already closed itself after a removal;
  // otherwise the title would end up with two.
  DropTitleSuffix();
  port_.Close();
  open_name_.clear();
  const OpenResult result = port_.Open(name, baud_);
  if (result) {
    open_name_ = name;
    ShowInTitle(name);
  }
  return result;
}

void PortSelection::OnPortArrived(const std::string& name) { present_.insert(name); }

void PortSelection::OnPortRemoved(const std::string& name) {
  // The title and the open name are checked apart: the suffix can outlive the port's own close.
  if (!name.empty() && name == titled_name_) DropTitleSuffix();
  if (!name.empty() && name == open_name_) {
    port_.Close();
    open_name_.clear();
  }
  present_.erase(name);
}

std::string PortSelection::OpenPortName() const {
  // After the port closed itself, `open_name_` still holds its name, but this reports empty.
  return port_.IsOpen() ? open_name_ : std::string();
}

void PortSelection::DropTitleSuffix() {
  if (titled_name_.empty()) return;
  // Without both callbacks only the bookkeeping changes, and the title stays as it was.
  if (label_.text && label_.set_text) label_.set_text(WithoutPortSuffix(label_.text()));
  titled_name_.clear();
}

void PortSelection::ShowInTitle(const std::string& name) {
  if (label_.text && label_.set_text) label_.set_text(WithPortSuffix(label_.text(), name));
  titled_name_ = name;
}

}  // namespace velmora
