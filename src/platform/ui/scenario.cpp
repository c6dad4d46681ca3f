/*
 * Parses a line-based script into steps and plays them back one at a time on the event loop,
 * acting on controls found by name. LoadText splits each line into words with Tokenize and checks
 * the verb and its argument count against kVerbs. Start polls until every window is initialized,
 * then Continue schedules RunStep, which hands the current step to Execute. A step that is still
 * waiting for a control or a text makes Execute return false, and RunStep retries it every 20 ms.
 * next_ and step_started_ms_ are shared by these methods, and Fail or Finish set finished_flag_,
 * which stops every further step. Actions are posted as events or queued calls, and each queued
 * call first checks with StillThere that its control still exists.
 */
#include "platform/ui/scenario.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/ui/basic_controls.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/text_controls.h"
#include "platform/ui/window.h"

namespace velmora::ui {
namespace {

long long NowMs() {
  using namespace std::chrono;
  // A steady clock cannot go backwards, so wait times measured with it stay correct even if the
  // wall clock is changed.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Whether the word at `i` is an item index such as #0: a '#', digits, then a
// blank or the end of the line.
bool IsIndexWord(const std::string& line, std::size_t i) {
  // Scans the digits after the '#'. For "#12 x", j stops at the blank, so the result is true. A
  // bare "#" (no digits) and "#1a" both give false.
  std::size_t j = i + 1;
  while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
  return j > i + 1 && (j == line.size() || std::isspace(static_cast<unsigned char>(line[j])));
}

// Splits a line into words; "double quotes" keep spaces, \" and \\ escape. A '#'
// starts a comment, except for an index word (#0) after the command.
bool Tokenize(const std::string& line, std::vector<std::string>& words, std::string& error) {
  // Blanks separate words. A quoted word may contain blanks and may be empty: "" pushes an empty
  // word.
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    // A '#' before any word always starts a comment. After the verb, "#0" is kept as a word, but a
    // '#' followed by a blank, as in "# note", still ends the line.
    if (line[i] == '#' && (words.empty() || !IsIndexWord(line, i))) break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // Any character after a backslash is taken as it is, not only a quote or a backslash. A
        // backslash that is the last character of the line is kept as plain text.
        if (line[i] == '\\' && i + 1 < line.size()) {
          word += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          ++i;
          closed = true;
          break;
        } else {
          word += line[i++];
        }
      }
      // A quote left open up to the end of the line rejects the whole line, and LoadText adds the
      // file name and line number to the message.
      if (!closed) {
        error = "unclosed quote";
        return false;
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
    }
    words.push_back(word);
  }
  return true;
}

// min and max count the words after the verb. For example, "type name text return" has 3.
struct Verb {
  const char* name;
  std::size_t min, max;  // words after the verb
};

// LoadText rejects any verb that is not in this table and any step whose argument count falls
// outside the verb's range.
const Verb kVerbs[] = {
    {"click", 1, 1},       {"dblclick", 1, 1},    {"type", 2, 3},       {"check", 2, 2},
    {"pick", 2, 2},        {"slide", 2, 2},       {"key", 2, 2},        {"wheel", 2, 3},
    {"answer", 2, 2},      {"wait", 1, 1},        {"wait-text", 2, 3},  {"expect-text", 2, 2},
    {"expect-visible", 2, 2}, {"expect-state", 2, 2}, {"expect-message", 1, 1},
    {"screenshot", 1, 1},  {"quit", 1, 1},       {"drag", 3, 3},
};

// Searches the table in order and returns null for an unknown verb.
const Verb* FindVerb(const std::string& name) {
  for (const Verb& verb : kVerbs)
    if (name == verb.name) return &verb;
  return nullptr;
}

// Whether a control found earlier still exists: its window is alive and its name
// still leads to it. Queued actions check this, since a window may close meanwhile.
bool StillThere(CPaintManagerUI* manager, CControlUI* control, const std::string& name) {
  // The manager must still be in AllManagers before FindControl is called on it. The &&
  // short-circuits, so a manager that has been destroyed is never dereferenced.
  const auto& managers = CPaintManagerUI::AllManagers();
  return std::find(managers.begin(), managers.end(), manager) != managers.end() &&
         manager->FindControl(name) == control;
}

bool IsWithin(const CControlUI* inner, const CControlUI* outer) {
  // Walks up the parent chain from inner. A control counts as within itself.
  for (const CControlUI* c = inner; c; c = c->GetParent())
    if (c == outer) return true;
  return false;
}

// Named keys give both a Qt key code and the text the key types; the arrow keys type nothing. Any
// other name that is longer than one character returns 0, which Execute reports as an unknown key.
int QtKey(const std::string& name, QString& text) {
  static const std::map<std::string, std::pair<int, const char*>> keys = {
      {"Escape", {Qt::Key_Escape, "\x1b"}}, {"Return", {Qt::Key_Return, "\r"}},
      {"Up", {Qt::Key_Up, ""}},             {"Down", {Qt::Key_Down, ""}},
      {"Left", {Qt::Key_Left, ""}},         {"Right", {Qt::Key_Right, ""}},
      {"Space", {Qt::Key_Space, " "}},      {"Tab", {Qt::Key_Tab, "\t"}},
  };
  auto found = keys.find(name);
  if (found != keys.end()) {
    text = QString::fromLatin1(found->second.second);
    return found->second.first;
  }
  if (name.size() == 1) {
    text = QString::fromStdString(name);
    // A single character is sent as its upper-case code, because Qt's letter key codes are the
    // upper-case Latin codes. For example, "a" gives text "a" and key 0x41.
    return QChar(name[0]).toUpper().unicode();
  }
  return 0;
}

// The text a list or tree element shows: its own, or that of its first labelled child.
std::string ElementText(CControlUI* element) {
  // If the element has no text of its own, the first non-empty text among the controls ForEach
  // visits is used, skipping the element itself. The result is empty when no control has text.
  if (!element->GetText().empty()) return element->GetText();
  std::string text;
  element->ForEach([&](CControlUI* c) {
    if (text.empty() && c != element && !c->GetText().empty()) text = c->GetText();
  });
  return text;
}

}  // namespace

ScenarioRunner::ScenarioRunner(ScriptedDialogService& dialogs) : dialogs_(dialogs) {
  // By default the status becomes the exit code of the application's event loop.
  finished_ = [](int status) { QCoreApplication::exit(status); };
}

bool ScenarioRunner::LoadFile(const std::string& path, std::string& error) {
  // The whole file is read into memory, and the path is used as the script name in error messages.
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the script " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), path, error);
}

bool ScenarioRunner::LoadText(const std::string& text, const std::string& name, std::string& error) {
  // Loading replaces any earlier script and its name.
  name_ = name;
  steps_.clear();
  std::stringstream in(text);
  std::string line;
  // Numbering counts every line, including blank and comment lines, so error messages match the
  // line numbers an editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    ScenarioStep step;
    step.line = number;
    std::string why;
    if (!Tokenize(line, step.words, why)) {
      error = name + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    // A line that is empty or holds only a comment adds no step.
    if (step.words.empty()) continue;
    const Verb* verb = FindVerb(step.words[0]);
    if (!verb) {
      error = name + ":" + std::to_string(number) + ": unknown command " + step.words[0];
      return false;
    }
    // Builds the range message. For example, "wheel list" gives "wheel takes 2 to 3 argument(s)",
    // and an equal min and max prints a single number.
    const std::size_t args = step.words.size() - 1;
    if (args < verb->min || args > verb->max) {
      error = name + ":" + std::to_string(number) + ": " + step.words[0] + " takes " +
              std::to_string(verb->min) +
              (verb->max != verb->min ? " to " + std::to_string(verb->max) : std::string()) +
              " argument(s)";
      return false;
    }
    steps_.push_back(std::move(step));
  }
  return true;
}

void ScenarioRunner::Start() {
  // The first step is deferred through the event queue, so Start may be called before the event
  // loop is running.
  next_ = 0;
  finished_flag_ = false;
  QTimer::singleShot(0, this, [this] { WaitForWindows(); });
}

void ScenarioRunner::WaitForWindows() {
  // Begin once every window has built and announced its layout.
  for (CPaintManagerUI* manager : CPaintManagerUI::AllManagers()) {
    auto* window = dynamic_cast<WindowImplBase*>(manager->GetWindow());
    // Only windows that have a native handle and are not yet initialized hold the start back. The
    // check is repeated every 10 ms until none is left.
    if (window && window->GetHWND() && !window->IsInitialized()) {
      QTimer::singleShot(10, this, [this] { WaitForWindows(); });
      return;
    }
  }
  Continue();
}

void ScenarioRunner::Continue(int delay_ms) {
  // A positive delay uses a single timer, as the "wait" command and the 20 ms retries need.
  if (delay_ms > 0) {
    QTimer::singleShot(delay_ms, this, [this] { RunStep(); });
    return;
  }
  // Two trips through the queue: what the last action posted (a click, and the
  // "windowinit" of the dialog it opened) has been handled before the next step.
  QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { RunStep(); }); });
}

void ScenarioRunner::RunStep() {
  // A step may have ended the script (a failure or "quit") while its timer was still pending. The
  // check here drops that late call.
  if (finished_flag_) return;
  if (next_ >= steps_.size()) {
    Finish(0);
    return;
  }
  const ScenarioStep& step = steps_[next_];
  // The time is set only on the first attempt at a step. Retries then measure the total wait
  // against the grace period or a wait-text timeout.
  if (step_started_ms_ < 0) step_started_ms_ = NowMs();
  const std::size_t before = next_;
  if (!Execute(step)) {
    if (!finished_flag_) Continue(20);  // waiting for a control or a text
    return;
  }
  // "wait" moves next_ forward itself and schedules its own delayed continuation. Advancing again
  // here would skip a step and start a second chain of steps.
  if (finished_flag_ || next_ != before) return;
  ++next_;
  step_started_ms_ = -1;
  Continue();
}

ScenarioRunner::Found ScenarioRunner::Find(const std::string& name) const {
  // The newest visible window first: that is the one in front of the user.
  const auto& managers = CPaintManagerUI::AllManagers();
  // The first pass looks only at visible windows, newest first. The second pass also accepts
  // hidden ones, so a control in a hidden window is still found but then fails the visibility
  // check in ClickPoint.
  for (int pass = 0; pass < 2; ++pass)
    for (auto it = managers.rbegin(); it != managers.rend(); ++it) {
      QWidget* host = (*it)->GetPaintWindow();
      // Managers whose window has no paint widget, no root, or no registered window object are
      // skipped.
      if (!host || !(*it)->GetRoot() || !CWindowWnd::FromHandle(host)) continue;
      if (pass == 0 && !host->isVisible()) continue;
      if (CControlUI* control = (*it)->FindControl(name)) return {*it, control};
    }
  return {};
}

bool ScenarioRunner::Fail(const std::string& reason) {
  // Needs next_ to index a loaded step, so it is only valid while a step is running. It returns
  // false so that callers can write return Fail(...).
  failure_ = name_ + ":" + std::to_string(steps_[next_].line) + ": " + reason;
  std::fprintf(stderr, "scenario: %s\n", failure_.c_str());
  Finish(1);
  return false;
}

void ScenarioRunner::Finish(int status) {
  // Only the first call counts. After "quit 3", for example, a later failure cannot change the
  // status from 3.
  if (finished_flag_) return;
  finished_flag_ = true;
  status_ = status;
  if (finished_) finished_(status);
}

bool ScenarioRunner::ClickPoint(const Found& found, int& x, int& y) {
  // The layout is updated first so that GetPos gives the control's current rectangle. Each failing
  // check has already called Fail, so a false result ends the script.
  found.manager->LayoutIfNeeded();
  CControlUI* control = found.control;
  if (!control->IsVisible()) {
    Fail(control->GetName() + " is not visible");
    return false;
  }
  if (!control->IsEnabled()) {
    Fail(control->GetName() + " is disabled");
    return false;
  }
  QWidget* modal = ActiveModalWindow();
  QWidget* host = found.manager->GetPaintWindow();
  // A popup's window is exempt, so a menu opened above a modal dialog can still be clicked.
  if (modal && modal != host && !modal->isAncestorOf(host) && !(host->windowType() == Qt::Popup)) {
    Fail(control->GetName() + " is behind a modal window");
    return false;
  }
  const UiRect& r = control->GetPos();
  // The click lands at the centre. For example, the rectangle (10,20,110,60) gives (60,40).
  x = (r.left + r.right) / 2;
  y = (r.top + r.bottom) / 2;
  CControlUI* hit = found.manager->FindControl(x, y);
  // The hit test passes if it finds the control, something inside it (a label on a button), or one
  // of its containers. Any other control at that point means the target is covered.
  if (!hit || (!IsWithin(hit, control) && !IsWithin(control, hit))) {
    Fail(control->GetName() + " is covered or scrolled out of view");
    return false;
  }
  return true;
}

bool ScenarioRunner::PostClick(const Found& found, bool double_click) {
  int x, y;
  if (!ClickPoint(found, x, y)) return false;
  QWidget* host = found.manager->GetPaintWindow();
  const QPointF local(x, y), global = host->mapToGlobal(QPointF(x, y));
  // Move events carry no button; press, release and double-click events name the left button.
  // buttons is the button state after the event.
  auto post = [&](QEvent::Type type, Qt::MouseButtons buttons) {
    QCoreApplication::postEvent(
        host, new QMouseEvent(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              buttons, Qt::NoModifier));
  };
  // The events are posted, not sent, so they are handled after this step returns. A modal dialog
  // opened by the click therefore runs its own loop while the runner's timers keep the script
  // going.
  post(QEvent::MouseMove, Qt::NoButton);
  post(QEvent::MouseButtonPress, Qt::LeftButton);
  post(QEvent::MouseButtonRelease, Qt::NoButton);
  // This is the order Qt delivers a real double click in: press, release, double-click, release.
  if (double_click) {
    post(QEvent::MouseButtonDblClick, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, Qt::NoButton);
  }
  return true;
}

bool ScenarioRunner::PostDrag(const Found& found, int dx, int dy) {
  int x, y;
  if (!ClickPoint(found, x, y)) return false;
  QWidget* host = found.manager->GetPaintWindow();
  auto post = [&](QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QCoreApplication::postEvent(host, new QMouseEvent(type, local, host->mapToGlobal(local), button, buttons,
                                                      Qt::NoModifier));
  };
  const QPointF from(x, y);
  post(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
  post(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  // In ten moves, as a hand would.
  constexpr int kMoves = 10;
  // With dx=50 and dy=0, the moves go to +5, +10 … +50 with the left button held, and the release
  // follows at +50.
  for (int i = 1; i <= kMoves; ++i)
    post(QEvent::MouseMove, from + QPointF(dx * i / double(kMoves), dy * i / double(kMoves)), Qt::NoButton,
         Qt::LeftButton);
  post(QEvent::MouseButtonRelease, from + QPointF(dx, dy), Qt::LeftButton, Qt::NoButton);
  return true;
}

bool ScenarioRunner::Execute(const ScenarioStep& step) {
  const std::string& verb = step.words[0];
  // A word that is missing reads as a shared empty string, so optional arguments can be compared
  // without checking their count first.
  auto arg = [&](std::size_t i) -> const std::string& {
    static const std::string none;
    return i < step.words.size() ? step.words[i] : none;
  };

  // Commands without a control.
  if (verb == "wait") {
    // The step advances itself and waits at least 1 ms, so "wait 0" or text that is not a number
    // still goes through a timer.
    ++next_;
    step_started_ms_ = -1;
    Continue(std::max(1, std::atoi(arg(1).c_str())));
    return true;
  }
  if (verb == "answer") {
    if (arg(1) == "message") {
      if (arg(2) != "ok" && arg(2) != "cancel") return Fail("answer message takes ok or cancel");
      // The answer is stored before the action that opens the dialog, and the next message box
      // takes it. "answer file cancel" makes the next file dialog report no file; any other word
      // is used as the chosen path.
      dialogs_.AnswerNextMessage(arg(2) == "ok" ? IDOK : IDCANCEL);
    } else if (arg(1) == "file") {
      dialogs_.AnswerNextFile(arg(2) == "cancel" ? std::nullopt : std::optional<std::string>(arg(2)));
    } else {
      return Fail("answer takes message or file");
    }
    return true;
  }
  if (verb == "expect-message") {
    // Only the most recent message box is compared.
    if (dialogs_.messages().empty()) return Fail("no message box was shown");
    const std::string& text = dialogs_.messages().back().text;
    if (text != arg(1)) return Fail("the last message box said \"" + text + "\", not \"" + arg(1) + "\"");
    return true;
  }
  if (verb == "quit") {
    // A status that is not a number ends the script with 0.
    Finish(std::atoi(arg(1).c_str()));
    return true;
  }
  if (verb == "screenshot") {
    // The window in front: the newest visible one, with the popups open over it
    // (a menu), as they show on the screen.
    const auto& managers = CPaintManagerUI::AllManagers();
    for (auto it = managers.rbegin(); it != managers.rend(); ++it) {
      QWidget* host = (*it)->GetPaintWindow();
      if (!host || !host->isVisible() || !CWindowWnd::FromHandle(host)) continue;
      // The newest visible window that is not a popup is captured. Popups are only painted over
      // it, never used as the base picture.
      if (host->windowType() == Qt::Popup) continue;
      (*it)->LayoutIfNeeded();
      QPixmap picture = host->grab();
      {
        QPainter painter(&picture);
        for (CPaintManagerUI* manager : managers) {
          QWidget* popup = manager->GetPaintWindow();
          if (!popup || !popup->isVisible() || popup->windowType() != Qt::Popup) continue;
          manager->LayoutIfNeeded();
          // Each popup is placed at its screen position translated into the host's coordinates,
          // and popups are painted in AllManagers order.
          painter.drawPixmap(host->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
        }
      }
      // The picture is written as PNG whatever extension the path has.
      if (!picture.save(QString::fromStdString(arg(1)), "PNG"))
        return Fail("cannot write the screenshot " + arg(1));
      return true;
    }
    return Fail("no window to take a screenshot of");
  }

  // Commands on a control. A window may still be opening: wait for it a little.
  const std::string& name = arg(1);
  Found found = Find(name);
  // The time since the step's first attempt, which is what the waits below are compared with.
  const long long waited = NowMs() - step_started_ms_;
  if (verb == "wait-text") {
    // The timeout defaults to 5000 ms. Until it runs out, a missing control or a different text
    // returns false, so the step is retried every 20 ms.
    const int timeout = step.words.size() > 3 ? std::atoi(arg(3).c_str()) : 5000;
    if (found.control && found.control->GetText() == arg(2)) return true;
    if (waited < timeout) return false;
    if (!found.control) return Fail("no control named " + name + " appeared");
    return Fail(name + " shows \"" + found.control->GetText() + "\", not \"" + arg(2) +
                "\", after " + std::to_string(timeout) + " ms");
  }
  if (!found.control) {
    // By default a missing control is looked for again for 2000 ms, in case its window is still
    // opening.
    if (waited < lookup_grace_ms_) return false;
    return Fail("no control named " + name);
  }
  CControlUI* control = found.control;

  if (verb == "click" || verb == "dblclick") return PostClick(found, verb == "dblclick");
  if (verb == "drag") return PostDrag(found, std::atoi(arg(2).c_str()), std::atoi(arg(3).c_str()));

  if (verb == "type") {
    auto* edit = dynamic_cast<CEditUI*>(control);
    if (!edit) return Fail(name + " is not an edit box");
    int x, y;
    // The edit must be clickable, but no click is posted; its text is set directly instead.
    if (!ClickPoint(found, x, y)) return false;
    const std::string then = arg(3);
    if (!then.empty() && then != "return" && then != "leave")
      return Fail("type ends with return or leave");
    QPointer<QLineEdit> native = edit->NativeEdit();
    CPaintManagerUI* manager = found.manager;
    // The text is filled in after this step returns. QPointer native becomes null if the line edit
    // has been deleted in the meantime, and that case does nothing.
    QMetaObject::invokeMethod(this, [edit, manager, native, name, text = arg(2), then] {
      if (!native || !StillThere(manager, edit, name)) return;
      manager->SetFocus(edit);
      // Selecting everything first makes the insert replace the existing text rather than add to
      // it.
      native->selectAll();
      native->insert(QString::fromStdString(text));
      // The Return key goes through the edit's event filter, which raises "return" only when the
      // edit reports it was edited.
      if (then == "return") {
        QCoreApplication::postEvent(native, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                          Qt::NoModifier, "\r"));
      } else if (then == "leave") {
        // Focus is cleared in a later queued call, after the focus-in from SetFocus has been
        // handled. It is skipped if focus has already moved elsewhere.
        QMetaObject::invokeMethod(
            manager->GetPaintWindow(), [manager, edit, name] {
              if (StillThere(manager, edit, name) && manager->GetFocus() == edit)
                manager->SetFocus(nullptr);
            },
            Qt::QueuedConnection);
      }
    }, Qt::QueuedConnection);
    return true;
  }
  if (verb == "check") {
    auto* option = dynamic_cast<COptionUI*>(control);
    if (!option) return Fail(name + " is not a check box or option");
    if (arg(2) != "on" && arg(2) != "off") return Fail("check takes on or off");
    // A click toggles the box, so it is posted only when the state differs from the one asked for.
    if (option->IsSelected() == (arg(2) == "on")) return true;
    return PostClick(found, false);
  }
  if (verb == "pick") {
    int x, y;
    if (!ClickPoint(found, x, y)) return false;
    const std::string& item = arg(2);
    auto matches = [&](int index, CControlUI* element) {
      // "#N" matches by index, for example "#2" picks the third item. Any other word (a lone "#"
      // included) is compared with the element's name and its shown text.
      if (item.size() > 1 && item[0] == '#') return std::atoi(item.c_str() + 1) == index;
      return (element && (element->GetName() == item || ElementText(element) == item));
    };
    if (auto* combo = dynamic_cast<CComboUI*>(control)) {
      for (int i = 0; i < combo->GetListCount(); ++i)
        if (matches(i, combo->GetItemAt(i))) {
          // The item is selected in a queued call, after this step returns, and only if the combo
          // still exists.
          QMetaObject::invokeMethod(this, [combo, i, manager = found.manager, name] {
            if (StillThere(manager, combo, name)) combo->SelectItem(i, true);
          }, Qt::QueuedConnection);
          return true;
        }
      return Fail(name + " has no item " + item);
    }
    if (auto* list = dynamic_cast<CListUI*>(control)) {
      for (int i = 0; i < list->GetListCount(); ++i) {
        CControlUI* element = list->GetListItem(i)->AsControl();
        if (!matches(i, element)) continue;
        if (!element->IsVisible()) return Fail(item + " is not visible");
        QMetaObject::invokeMethod(this, [element, list, manager = found.manager, name] {
          // The element must still exist and still belong to the list when the queued call runs.
          if (StillThere(manager, list, name) && list->GetItemIndex(element) >= 0) element->Activate();
        }, Qt::QueuedConnection);
        return true;
      }
      return Fail(name + " has no item " + item);
    }
    return Fail(name + " is not a combo, list or tree");
  }
  if (verb == "slide") {
    auto* slider = dynamic_cast<CSliderUI*>(control);
    if (!slider) return Fail(name + " is not a slider");
    int x, y;
    if (!ClickPoint(found, x, y)) return false;
    const int value = std::atoi(arg(2).c_str());
    QMetaObject::invokeMethod(this, [slider, value, manager = found.manager, name] {
      if (!StillThere(manager, slider, name)) return;
      // As a drag would: moves, then the release.
      slider->SetValue(value);
      slider->GetManager()->SendNotify(slider, "movevaluechanged");
      slider->GetManager()->SendNotify(slider, "valuechanged");
    }, Qt::QueuedConnection);
    return true;
  }
  if (verb == "key") {
    QString text;
    // QtKey returns 0 for a name it does not know, and the step fails.
    const int key = QtKey(arg(2), text);
    if (!key) return Fail("unknown key " + arg(2));
    QWidget* target = found.manager->GetPaintWindow();
    // An edit receives the key in its native line edit, after being given focus. Other focusable
    // controls get focus and the key goes to the paint window. A press and a release are both
    // posted.
    if (auto* edit = dynamic_cast<CEditUI*>(control); edit && edit->NativeEdit()) {
      found.manager->SetFocus(edit);
      target = edit->NativeEdit();
    } else if (control->IsFocusable()) {
      found.manager->SetFocus(control);
    }
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    return true;
  }
  if (verb == "wheel") {
    if (arg(2) != "up" && arg(2) != "down") return Fail("wheel takes up or down");
    // The number of turns is at least 1, and 0 or a missing count gives one turn.
    const int turns = step.words.size() > 3 ? std::max(1, std::atoi(arg(3).c_str())) : 1;
    int x, y;
    if (!ClickPoint(found, x, y)) return false;
    QWidget* target = found.manager->GetPaintWindow();
    QPointF local(x, y);
    if (auto* edit = dynamic_cast<CEditUI*>(control); edit && edit->NativeEdit()) {
      target = edit->NativeEdit();
      local = QPointF(target->width() / 2.0, target->height() / 2.0);
    }
    const QPointF global = target->mapToGlobal(local);
    for (int i = 0; i < turns; ++i)
      QCoreApplication::postEvent(
          target, new QWheelEvent(local, global, QPoint(), QPoint(0, arg(2) == "up" ? 120 : -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
    return true;
  }
  if (verb == "expect-text") {
    if (control->GetText() != arg(2))
      return Fail(name + " shows \"" + control->GetText() + "\", not \"" + arg(2) + "\"");
    return true;
  }
  if (verb == "expect-visible") {
    const bool want = arg(2) == "yes";
    if (arg(2) != "yes" && arg(2) != "no") return Fail("expect-visible takes yes or no");
    if (control->IsVisible() != want)
      return Fail(name + (want ? " is hidden" : " is visible"));
    return true;
  }
  if (verb == "expect-state") {
    const std::string& state = arg(2);
    bool ok;
    if (state == "checked" || state == "unchecked") {
      auto* option = dynamic_cast<COptionUI*>(control);
      if (!option) return Fail(name + " is not a check box or option");
      ok = option->IsSelected() == (state == "checked");
    } else if (state == "enabled" || state == "disabled") {
      ok = control->IsEnabled() == (state == "enabled");
    } else {
      return Fail("unknown state " + state + " (checked, unchecked, enabled, disabled)");
    }
    if (!ok) return Fail(name + " is not " + state);
    return true;
  }
  // Reached only by a verb that is in kVerbs but has no branch above.
  return Fail("unknown command " + verb);
}

}  // namespace velmora::ui
