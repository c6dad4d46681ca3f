/*
 * Reads a layout: XML text becomes an Element tree, which is then expanded into Document.top.
 * Expansion replaces each <Repeat> by its children once per value of its variable, and each
 * <Include> by the children of another file fetched through the same ResourceLoader. Every
 * attribute's {expression} parts are evaluated by ExpandFamilyText and Expression. One Expander
 * serves a whole read, so its counters bound the element count, the expanded bytes, the included
 * text and the repeat rounds across every nested include and repeat, not per file. FindByName
 * searches the expanded result.
 */
#include "platform/layout/layout_document.h"

#include <QXmlStreamReader>

#include <cctype>
#include <charconv>

namespace velmora::layout {
namespace {

// Counts includes within includes only. A file that includes itself fails at the sixteenth level.
constexpr int kMaxIncludeDepth = 16;
// A skin repeats a control per channel, band or crosspoint: hundreds at most.
// The caps keep a mistyped count from eating the memory of the machine.
constexpr int kMaxRepeatCount = 1024;
// Counts every element written to the expanded layout. <Repeat> and <Include> are not counted,
// since they emit no element of their own.
constexpr std::size_t kMaxElements = 100000;
// Counting elements is not enough: a few elements with long attributes,
// repeated, expand to gigabytes. The expanded layout's bytes are bounded too
// (kMaxExpandedBytes; the console's own main window is a few hundred
// kilobytes), and so is the work that expands nothing (includes of includes
// inside repeats).
constexpr std::size_t kMaxIncludes = 4096;  // the console's skin makes about a hundred
// The total text loaded by all includes in one read, counted before it is parsed.
constexpr std::size_t kMaxIncludedBytes = std::size_t{16} << 20;
// Counts each <Repeat> iteration across the whole read, including those whose body emits nothing.
constexpr std::size_t kMaxRepeatRounds = 200000;
// The tree is expanded, searched and freed by recursion: its depth is bounded
// so that a file of nested tags cannot run the stack out. The console's
// deepest layout nests about a dozen levels.
constexpr std::size_t kMaxElementNesting = 256;

// Builds the tree using a stack of pointers to the open elements. Only the innermost open
// element's children vector ever grows, and its earlier children are already closed. The pointers
// held on the stack therefore stay valid.
bool ParseXml(const std::string& text, const std::string& path, Element& root, std::string& error) {
  QXmlStreamReader xml(QByteArray::fromStdString(text));
  std::vector<Element*> stack;
  bool have_root = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      // Checked before the push, so at most kMaxElementNesting elements are ever open.
      if (stack.size() >= kMaxElementNesting) {
        error = path + ":" + std::to_string(xml.lineNumber()) + ": elements nest deeper than " +
                std::to_string(kMaxElementNesting) + " levels";
        return false;
      }
      Element node;
      node.tag = xml.name().toString().toStdString();
      node.line = static_cast<int>(xml.lineNumber());
      node.path = path;
      for (const auto& a : xml.attributes())
        node.attributes.emplace_back(a.name().toString().toStdString(), a.value().toString().toStdString());
      if (stack.empty()) {
        // The first start element becomes the root. Every later one hangs below an open element.
        root = std::move(node);
        stack.push_back(&root);
        have_root = true;
      } else {
        stack.back()->children.push_back(std::move(node));
        // The new child becomes the innermost open element until its end tag pops it.
        stack.push_back(&stack.back()->children.back());
      }
    } else if (xml.isEndElement()) {
      stack.pop_back();
    }
  }
  // The reader reports atEnd after an error too, so the loop ends and the error is reported with
  // its line.
  if (xml.hasError()) {
    error = path + ":" + std::to_string(xml.lineNumber()) + ": " + xml.errorString().toStdString();
    return false;
  }
  // Reached when the reader reported no error but no start element was ever seen.
  if (!have_root) {
    error = path + ":1: the layout is empty";
    return false;
  }
  return true;
}

// A tiny integer expression: terms of variables and numbers joined by + - *,
// with parentheses.
class Expression {
 public:
  // Holds references, so the text and variables must outlive it. ExpandFamilyText uses it only
  // within one statement.
  Expression(const std::string& text, const std::map<std::string, int>& vars)
      : text_(text), vars_(vars) {}

  // Precedence is Sum over Product over Atom. With i = 3, "i*2+1" gives 7. Text left over, as in
  // "1 2", fails the position check.
  bool Evaluate(int& value, std::string& error) {
    if (!Sum(value)) {
      if (overflow_) {
        error = "{" + text_ + "} is beyond the integer range";
        return false;
      }
      // error_ carries the specific causes, unknown variable or too deep. Anything else gets the
      // generic message.
      error = error_.empty() ? "bad expression {" + text_ + "}" : error_;
      return false;
    }
    Skip();
    if (pos_ != text_.size()) {
      error = "bad expression {" + text_ + "}";
      return false;
    }
    return true;
  }

 private:
  void Skip() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  // Left-associative: "5-2-1" is (5-2)-1 = 2.
  bool Sum(int& value) {
    if (!Product(value)) return false;
    for (;;) {
      Skip();
      if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) return true;
      const char op = text_[pos_++];
      int rhs;
      if (!Product(rhs)) return false;
      // The builtins report overflow instead of wrapping silently. Overflow() marks it so Evaluate
      // names the range.
      const bool overflow = op == '+' ? __builtin_add_overflow(value, rhs, &value)
                                      : __builtin_sub_overflow(value, rhs, &value);
      if (overflow) return Overflow();
    }
  }
  bool Product(int& value) {
    if (!Atom(value)) return false;
    for (;;) {
      Skip();
      if (pos_ >= text_.size() || text_[pos_] != '*') return true;
      ++pos_;
      int rhs;
      if (!Atom(rhs)) return false;
      if (__builtin_mul_overflow(value, rhs, &value)) return Overflow();
    }
  }
  // Unary minus binds to one atom, so "-2*3" is (-2)*3 = -6.
  bool Atom(int& value) {
    Skip();
    if (pos_ >= text_.size()) return false;
    // Parentheses and signs recurse; a few levels are all a layout needs.
    struct Nesting {
      // Raises the depth on entry and lowers it on every return path.
      explicit Nesting(int& depth) : depth_(++depth) {}
      ~Nesting() { --depth_; }
      int& depth_;
    } nesting(depth_);
    // Both parentheses and unary minus count, so 65 nested "(" or "-" fail.
    if (depth_ > kMaxNesting) {
      error_ = "{" + text_ + "} nests too deep";
      return false;
    }
    const char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      if (!Sum(value)) return false;
      Skip();
      // A missing ")" gives the generic message.
      if (pos_ >= text_.size() || text_[pos_] != ')') return false;
      ++pos_;
      return true;
    }
    if (c == '-') {
      ++pos_;
      if (!Atom(value)) return false;
      // Digits are read as a positive int first, so "-2147483648" overflows while reading
      // 2147483648 and is reported beyond the range.
      if (__builtin_sub_overflow(0, value, &value)) return Overflow();
      return true;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      value = 0;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
        // Each digit multiplies by ten and adds, and either step can overflow.
        if (__builtin_mul_overflow(value, 10, &value) ||
            __builtin_add_overflow(value, text_[pos_++] - '0', &value))
          return Overflow();
      }
      return true;
    }
    // A name is a letter or '_' followed by letters, digits or '_', and must be bound in vars.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      const std::size_t start = pos_;
      while (pos_ < text_.size() &&
             (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
        ++pos_;
      const std::string name = text_.substr(start, pos_ - start);
      auto found = vars_.find(name);
      if (found == vars_.end()) {
        error_ = "unknown variable " + name + " in {" + text_ + "}";
        return false;
      }
      value = found->second;
      return true;
    }
    // Any other character, such as '/', makes a bad expression.
    return false;
  }

  bool Overflow() {
    overflow_ = true;
    return false;
  }

  const std::string& text_;
  const std::map<std::string, int>& vars_;
  static constexpr int kMaxNesting = 64;
  std::size_t pos_ = 0;
  std::string error_;
  bool overflow_ = false;
  int depth_ = 0;
};

// A whole decimal number, sign allowed, nothing else around it.
bool ParseWholeNumber(const std::string& text, int& value) {
  // from_chars takes a leading '-' but not '+' or spaces, so "+3" and " 3" are refused.
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end;
}

// Replaces <Include> and <Repeat> by what they stand for and expands every
// attribute, appending the resulting elements to `out`.
class Expander {
 public:
  explicit Expander(const ResourceLoader& load) : load_(load) {}

  // Appends the expansion of each child to out, in document order. The first failure stops it and
  // leaves error set.
  bool Children(const Element& node, const std::map<std::string, int>& vars, int depth,
                std::vector<Element>& out, std::string& error) {
    for (const Element& child : node.children)
      if (!Node(child, vars, depth, out, error)) return false;
    return true;
  }

 private:
  bool Expand(const Element& node, const std::string& text, const std::map<std::string, int>& vars,
              std::string& out, std::string& error) {
    // Prefixes the element's location to the expression's message.
    if (ExpandFamilyText(text, vars, out, error)) return true;
    error = node.Where() + error;
    return false;
  }

  bool Node(const Element& node, const std::map<std::string, int>& vars, int depth,
            std::vector<Element>& out, std::string& error) {
    // A <Repeat> emits its children once per value and never emits itself.
    if (node.tag == "Repeat") {
      const std::string* var = node.Attribute("var");
      const std::string* count = node.Attribute("count");
      if (!var || !count || var->empty()) {
        error = node.Where() + "a <Repeat> needs a var and a count";
        return false;
      }
      std::string count_text, from_text = "0";
      // The count and from are expanded first, so a nested <Repeat> may use count="{n*2}" with n
      // bound by an outer one.
      if (!Expand(node, *count, vars, count_text, error)) return false;
      if (const std::string* from = node.Attribute("from"))
        if (!Expand(node, *from, vars, from_text, error)) return false;
      int n = 0, first = 0;
      if (!ParseWholeNumber(count_text, n) || n < 0 || n > kMaxRepeatCount) {
        error = node.Where() + "a <Repeat> count must be a whole number from 0 to " +
                std::to_string(kMaxRepeatCount) + ", not \"" + count_text + "\"";
        return false;
      }
      int last = 0;
      // last is exclusive: from 1 with count 4 binds the variable to 1, 2, 3 and 4.
      if (!ParseWholeNumber(from_text, first) || __builtin_add_overflow(first, n, &last)) {
        error = node.Where() + "a <Repeat> from must be a whole number that leaves room for its count, not \"" +
                from_text + "\"";
        return false;
      }
      for (int i = first; i < last; ++i) {
        if (++rounds_ > kMaxRepeatRounds) {
          error = node.Where() + "the layout repeats more than " + std::to_string(kMaxRepeatRounds) +
                  " times in all (<Repeat> nested too deep?)";
          return false;
        }
        // A copy, so the binding lasts only for this body and an outer variable of the same name
        // comes back afterwards.
        auto inner = vars;
        inner[*var] = i;
        if (!Children(node, inner, depth, out, error)) return false;
      }
      return true;
    }
    if (node.tag == "Include") {
      const std::string* source = node.Attribute("source");
      if (!source) {
        error = node.Where() + "an <Include> needs a source";
        return false;
      }
      // depth grows only through <Include>. A <Repeat> passes it on unchanged.
      if (depth >= kMaxIncludeDepth) {
        error = node.Where() + "includes nest too deep (does " + *source + " include itself?)";
        return false;
      }
      std::string file;
      // The source is expanded too, so source="strip{i}.xml" with i = 2 loads strip2.xml.
      if (!Expand(node, *source, vars, file, error)) return false;
      std::string text, why;
      if (!load_ || !load_(file, text, why)) {
        error = node.Where() + "cannot include " + file + ": " + (load_ ? why : "no skin is loaded");
        return false;
      }
      // Counted before parsing, so oversized included text fails before a tree is built for it.
      included_bytes_ += text.size();
      if (++includes_ > kMaxIncludes || included_bytes_ > kMaxIncludedBytes) {
        error = node.Where() + "the layout includes more than " + std::to_string(kMaxIncludes) + " files or " +
                std::to_string(kMaxIncludedBytes >> 20) + " MiB of text in all (an <Include> repeated too often?)";
        return false;
      }
      Element included;
      if (!ParseXml(text, file, included, error)) return false;
      // The included file's root tag is dropped and its children take the <Include>'s place, with
      // the current variables still bound.
      return Children(included, vars, depth + 1, out, error);
    }
    // <Font>, <Default> and controls: attributes expanded, children expanded.
    if (++elements_ > kMaxElements) {
      error = node.Where() + "the layout expands to more than " + std::to_string(kMaxElements) +
              " elements (a <Repeat> count too large?)";
      return false;
    }
    Element element;
    element.tag = node.tag;
    element.path = node.path;
    element.line = node.line;
    // Each element is charged an overhead plus its tag and path, then each attribute key with its
    // expanded value.
    if (!Count(node, kElementOverhead + node.tag.size() + node.path.size(), error)) return false;
    for (const auto& [key, value] : node.attributes) {
      std::string expanded;
      if (!Expand(node, value, vars, expanded, error)) return false;
      if (!Count(node, key.size() + expanded.size(), error)) return false;
      element.attributes.emplace_back(key, std::move(expanded));
    }
    // Children expand into the new element, so the nesting of controls is kept.
    if (!Children(node, vars, depth, element.children, error)) return false;
    // An element is appended only after all its attributes and children have expanded.
    out.push_back(std::move(element));
    return true;
  }

  // Adds to the expanded layout's bytes; false past the bound.
  bool Count(const Element& node, std::size_t bytes, std::string& error) {
    // The total runs across the whole read, not per element.
    expanded_bytes_ += bytes;
    if (expanded_bytes_ <= kMaxExpandedBytes) return true;
    error = node.Where() + "the layout expands to more than " + std::to_string(kMaxExpandedBytes >> 20) +
            " MiB (long attributes repeated too often?)";
    return false;
  }

  // A reference, so the loader must outlive the Expander.
  const ResourceLoader& load_;
  std::size_t elements_ = 0;
  std::size_t expanded_bytes_ = 0;
  std::size_t included_bytes_ = 0;
  std::size_t includes_ = 0;
  std::size_t rounds_ = 0;
};

// Depth-first, each element before its children, so the first match in document order wins.
const Element* FindIn(const std::vector<Element>& elements, const std::string& name) {
  for (const Element& e : elements) {
    if (const std::string* n = e.Attribute("name"); n && *n == name) return &e;
    if (const Element* found = FindIn(e.children, name)) return found;
  }
  return nullptr;
}

}  // namespace

// A linear search. With duplicate keys, the first one wins.
const std::string* Element::Attribute(const std::string& name) const {
  for (const auto& [key, value] : attributes)
    if (key == name) return &value;
  return nullptr;
}

// Copies text and replaces each {expression} by its decimal value. With i = 0, "Ch{i+1}" gives
// "Ch1". out is cleared first.
bool ExpandFamilyText(const std::string& text, const std::map<std::string, int>& vars,
                      std::string& out, std::string& error) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('{', i);
    if (open == std::string::npos) {
      out += text.substr(i);
      break;
    }
    out += text.substr(i, open - i);
    // Braces do not nest: the first '}' after '{' closes the expression.
    const std::size_t close = text.find('}', open);
    if (close == std::string::npos) {
      error = "unclosed { in \"" + text + "\"";
      return false;
    }
    std::string expr = text.substr(open + 1, close - open - 1);
    char letter = 0;
    // A ":a" or ":A" suffix asks for a letter instead of a number.
    if (expr.size() >= 2 && expr[expr.size() - 2] == ':' &&
        (expr.back() == 'a' || expr.back() == 'A')) {
      letter = expr.back();
      expr.resize(expr.size() - 2);
    }
    int value = 0;
    if (!Expression(expr, vars).Evaluate(value, error)) return false;
    if (letter) {
      if (value < 0 || value > 25) {
        error = "{" + expr + "} is " + std::to_string(value) + ", which has no letter";
        return false;
      }
      // With i = 2, "{i:a}" gives 'c' and "{i:A}" gives 'C'. The range check keeps the result
      // within a to z.
      out += static_cast<char>(letter + value);
    } else {
      out += std::to_string(value);
    }
    i = close + 1;
  }
  return true;
}

// result.error is empty on success. On failure it holds the first error, and doc.top keeps the
// elements that had expanded before it.
ReadResult ReadLayoutText(const std::string& xml, const std::string& path, const ResourceLoader& load) {
  ReadResult result;
  Element root;
  if (!ParseXml(xml, path, root, result.error)) return result;
  Document& doc = result.document;
  doc.root_line = root.line;
  Expander expander(load);
  // A <Window> root's own attributes are copied unexpanded into window_attributes, and only its
  // children are expanded.
  if (root.tag == "Window") {
    doc.has_window = true;
    for (const auto& [key, value] : root.attributes) doc.window_attributes[key] = value;
    expander.Children(root, {}, 0, doc.top, result.error);
  } else {
    // Any other root is wrapped, so it goes through Node itself and a <Repeat> or <Include> root
    // expands like any element.
    Element holder;
    holder.children.push_back(std::move(root));
    expander.Children(holder, {}, 0, doc.top, result.error);
  }
  return result;
}

ReadResult ReadLayout(const std::string& path, const ResourceLoader& load) {
  std::string text, why;
  // An empty loader means no skin is loaded, and it is reported as such rather than called.
  if (!load || !load(path, text, why)) {
    ReadResult result;
    result.error = "cannot load the layout " + path + ": " + (load ? why : "no skin is loaded");
    return result;
  }
  return ReadLayoutText(text, path, load);
}

// Searches only the expanded elements in document.top, not the window's own attributes.
const Element* FindByName(const Document& document, const std::string& name) {
  return FindIn(document.top, name);
}

}  // namespace velmora::layout
