// Building windows from layouts: names, attributes, families, includes, custom tags, errors.
#include <gtest/gtest.h>

#include "platform/ui/basic_controls.h"
#include "platform/ui/builder.h"
#include "platform/ui/containers.h"
#include "platform/ui/list_controls.h"
#include "ui_fixture.h"

namespace velmora::ui {
namespace {

using testing::Open;
using testing::RecordingWindow;
using testing::UseSkin;

// Differs from CControlUI only in its class name, so a test can tell that a control came from
// make_custom.
class Knob : public CControlUI {
 public:
  std::string GetClass() const override { return "KnobUI"; }
};

// The Button default sets height and colour; the nested Repeat makes 8 × 8 = 64 buttons; Include
// pulls in kStrip; Knob and knob differ only in case.
const char* kLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300">
  <Font id="0" name="Noto Sans CJK SC" size="12" default="true"/>
  <Font id="2" name="Noto Sans CJK SC" size="14" bold="true"/>
  <Default name="Button" value="height=&quot;28&quot; bkcolor=&quot;#FF2A2D33&quot;"/>
  <VerticalLayout name="root">
    <Label name="title" text="Velmora 控制台" font="2"/>
    <Button name="plain"/>
    <Button name="tall" height="40"/>
    <TreeNode name="treenode_device" labelstyle="name=&quot;label_address&quot; width=&quot;24&quot;"/>
    <HorizontalLayout name="matrix">
      <Repeat var="i" count="8"><Repeat var="j" count="8">
        <Button name="button_in_{i:a}_out_{j+1}" pos="{j*30},{i*20},{j*30+28},{i*20+18}"/>
      </Repeat></Repeat>
    </HorizontalLayout>
    <Include source="view/Strip.xml"/>
    <Knob name="knob_gain"/>
    <knob name="lowercase_knob"/>
  </VerticalLayout>
</Window>)";

// A fragment with no window around it; with i counting from 0, the Repeat names sliders 0 to 7.
const char* kStrip = R"(<Fragment>
  <Repeat var="i" count="8"><Slider name="slider_gain_input_{i}" min="-6400" max="600"/></Repeat>
</Fragment>)";

TEST(LayoutBuilder, BuildsNamedControlsWithTheirAttributes) {
  // UseSkin maps layout paths to texts, and the Include in kLayout is resolved through this map.
  UseSkin({{"view/Test.xml", kLayout}, {"view/Strip.xml", kStrip}});
  RecordingWindow window;
  // Returns null for any other tag, including "knob", so the lowercase element builds nothing.
  window.make_custom = [](const std::string& tag) -> CControlUI* {
    return tag == "Knob" ? new Knob : nullptr;
  };
  ASSERT_TRUE(Open(window)) << window.GetLayoutError();
  CPaintManagerUI& pm = window.GetPaintManager();

  ASSERT_NE(pm.FindControl("title"), nullptr);
  EXPECT_EQ(pm.FindControl("title")->GetText(), "Velmora 控制台");
  // font="2" refers to the Font with id 2, the bold one at size 14.
  EXPECT_EQ(pm.FindControl("title")->GetFont(), 2);
  EXPECT_TRUE(pm.GetFontInfo(2).bold);
  EXPECT_EQ(pm.FindControl("no_such_control"), nullptr);

  // Defaults first, the element's own attributes over them.
  EXPECT_EQ(pm.FindControl("plain")->GetFixedHeight(), 28);
  // The default's bkcolor #FF2A2D33 is read as the ARGB value 0xFF2A2D33.
  EXPECT_EQ(pm.FindControl("plain")->GetBkColor(), 0xFF2A2D33u);
  EXPECT_EQ(pm.FindControl("tall")->GetFixedHeight(), 40);

  // Attributes the control does not know are kept, verbatim, as custom attributes.
  const char* style = pm.FindControl("treenode_device")->GetCustomAttribute("labelstyle");
  ASSERT_NE(style, nullptr);
  EXPECT_STREQ(style, R"(name="label_address" width="24")");
  EXPECT_EQ(pm.FindControl("treenode_device")->GetCustomAttribute("missing"), nullptr);
  // A style attribute applied to a new control names it.
  CLabelUI label;
  // The kept text, applied as an attribute list, sets the label's name and width; the unclosed
  // quote at 560 makes that call fail.
  EXPECT_TRUE(label.ApplyAttributeList(style));
  EXPECT_EQ(label.GetName(), "label_address");
  EXPECT_EQ(label.GetFixedWidth(), 24);
  EXPECT_FALSE(label.ApplyAttributeList("name=\"unclosed"));
}

TEST(LayoutBuilder, FamilyNotationExpandsToTheExpectedNames) {
  UseSkin({{"view/Test.xml", kLayout}, {"view/Strip.xml", kStrip}});
  RecordingWindow window;
  ASSERT_TRUE(Open(window)) << window.GetLayoutError();
  CPaintManagerUI& pm = window.GetPaintManager();

  // The Repeat elements add no container of their own: all 64 buttons are direct children of
  // matrix.
  auto* matrix = dynamic_cast<CContainerUI*>(pm.FindControl("matrix"));
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(matrix->GetCount(), 64);
  // {i:a} turns i = 0..7 into the letters a..h and {j+1} gives 1..8, so the letter i and the
  // number 9 lie past the end.
  EXPECT_NE(pm.FindControl("button_in_a_out_1"), nullptr);
  EXPECT_NE(pm.FindControl("button_in_h_out_8"), nullptr);
  EXPECT_EQ(pm.FindControl("button_in_i_out_1"), nullptr);
  EXPECT_EQ(pm.FindControl("button_in_a_out_9"), nullptr);
  // Expressions in other attributes: cell (row c, column 4) sits at x = 4*30, y = 2*20.
  const UiRect& cell = pm.FindControl("button_in_c_out_5")->GetFloatPos();
  EXPECT_EQ(cell.left, 120);
  EXPECT_EQ(cell.top, 40);
  EXPECT_EQ(cell.right, 148);

  // The included family, with its attributes.
  for (int i = 0; i < 8; ++i) {
    auto* slider = dynamic_cast<CSliderUI*>(pm.FindControl("slider_gain_input_" + std::to_string(i)));
    ASSERT_NE(slider, nullptr) << i;
    EXPECT_EQ(slider->GetMinValue(), -6400);
  }
  // i counts 0..7, so an eighth index does not exist.
  EXPECT_EQ(pm.FindControl("slider_gain_input_8"), nullptr);
}

TEST(LayoutBuilder, UnknownTagsGoToCreateControlExactlyAsWritten) {
  UseSkin({{"view/Test.xml", kLayout}, {"view/Strip.xml", kStrip}});
  RecordingWindow window;
  window.make_custom = [](const std::string& tag) -> CControlUI* {
    return tag == "Knob" ? new Knob : nullptr;
  };
  ASSERT_TRUE(Open(window)) << window.GetLayoutError();
  // Every unknown tag is passed to make_custom in layout order and with its case as written, even
  // one that nothing answers.
  EXPECT_EQ(window.created_tags, (std::vector<std::string>{"Knob", "knob"}));
  ASSERT_NE(window.GetPaintManager().FindControl("knob_gain"), nullptr);
  EXPECT_EQ(window.GetPaintManager().FindControl("knob_gain")->GetClass(), "KnobUI");
  // A tag nobody knows is left out; the rest of the layout stands.
  EXPECT_EQ(window.GetPaintManager().FindControl("lowercase_knob"), nullptr);
}

TEST(LayoutBuilder, ExpressionsInFamilyTexts) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // With i = 3 and j = 2: {i:a} is d, {i:A} is D, 3*20+4 = 64, (3+1)*2 = 8, 2-3 = -1; text with no
  // braces is left alone.
  const Case cases[] = {
      {"edit_{i}", "edit_3"},   {"in_{i:a}", "in_d"},     {"IN {i:A}", "IN D"},
      {"out_{i+1}", "out_4"},   {"{i*20+4}", "64"},       {"{(i+1)*2}", "8"},
      {"{j-i}", "-1"},          {"plain", "plain"},
  };
  for (const Case& c : cases) {
    std::string out, error;
    ASSERT_TRUE(ExpandFamilyText(c.text, {{"i", 3}, {"j", 2}}, out, error)) << c.text << ": " << error;
    EXPECT_EQ(out, c.expected) << c.text;
  }
  // Each bad text fails with a message: an unknown variable, an unfinished expression, an unclosed
  // brace, and a letter for 30, which lies past z.
  for (const char* bad : {"{k}", "{i+}", "{i", "{30:a}"}) {
    std::string out, error;
    EXPECT_FALSE(ExpandFamilyText(bad, {{"i", 3}}, out, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(LayoutBuilder, BrokenLayoutsFailWithFileAndLine) {
  struct Case {
    std::map<std::string, std::string> files;
    std::string expected;  // the start of the error
  };
  const std::vector<Case> cases = {
      {{{"view/Test.xml", "<Window>\n  <VerticalLayout>\n    <Label name=\"a\">\n</Window>"}},
       "view/Test.xml:4:"},
      {{{"view/Test.xml", "<Window>\n<VerticalLayout>\n<Label name=\"{i}\"/>\n</VerticalLayout></Window>"}},
       "view/Test.xml:3: unknown variable i"},
      {{{"view/Test.xml", "<Window>\n<VerticalLayout>\n<Include source=\"view/Missing.xml\"/>\n</VerticalLayout></Window>"}},
       "view/Test.xml:3: cannot include view/Missing.xml"},
      {{{"view/Test.xml", "<Window><VerticalLayout><Include source=\"view/Part.xml\"/></VerticalLayout></Window>"},
        {"view/Part.xml", "<Fragment>\n\n<Label name=\"x\"></Fragment>"}},
       "view/Part.xml:3:"},
      {{{"view/Test.xml", "<Window>\n<Label>\n<Label/>\n</Label>\n</Window>"}},
       "view/Test.xml:2: <Label> cannot hold other controls"},
      {{{"view/Test.xml", "<Window size=\"10,10\"/>"}}, "view/Test.xml:1: the layout has no control"},
      {{}, "cannot load the layout view/Test.xml"},
  };
  for (const Case& c : cases) {
    UseSkin(c.files);
    RecordingWindow window;
    EXPECT_EQ(window.Create(nullptr, "test", WS_POPUP, 0), nullptr);
    // rfind with a start of 0 only matches at the front, so this checks that the error starts with
    // the expected text.
    EXPECT_EQ(window.GetLayoutError().rfind(c.expected, 0), 0u)
        << "expected \"" << c.expected << "\", got \"" << window.GetLayoutError() << "\"";
  }
}

TEST(LayoutBuilder, SelfIncludeIsStoppedNotRecursedForever) {
  // Loop.xml includes itself; the build must end with an error instead of going on.
  UseSkin({{"view/Test.xml", "<Window><VerticalLayout><Include source=\"view/Loop.xml\"/></VerticalLayout></Window>"},
           {"view/Loop.xml", "<Fragment><Include source=\"view/Loop.xml\"/></Fragment>"}});
  RecordingWindow window;
  EXPECT_EQ(window.Create(nullptr, "test", WS_POPUP, 0), nullptr);
  EXPECT_NE(window.GetLayoutError().find("nest too deep"), std::string::npos) << window.GetLayoutError();
}

TEST(LayoutBuilder, LayoutsPlaceFixedAndStretchingChildren) {
  UseSkin({{"view/Test.xml", R"(<Window size="300,200">
    <HorizontalLayout name="row" inset="10,10,10,10" childpadding="5">
      <Control name="fixed" width="50"/>
      <Control name="a"/>
      <Control name="b" padding="5,0,0,20"/>
      <Control name="hidden" width="40" visible="false"/>
    </HorizontalLayout></Window>)"}});
  RecordingWindow window;
  ASSERT_TRUE(Open(window, 300, 200)) << window.GetLayoutError();
  CPaintManagerUI& pm = window.GetPaintManager();
  // 280 wide inside the inset: 50 fixed, two gaps of 5, 5 of padding, 215 shared.
  EXPECT_EQ(pm.FindControl("fixed")->GetPos().left, 10);
  EXPECT_EQ(pm.FindControl("fixed")->GetPos().right, 60);
  EXPECT_EQ(pm.FindControl("a")->GetPos().left, 65);
  EXPECT_EQ(pm.FindControl("a")->GetWidth(), 107);
  EXPECT_EQ(pm.FindControl("b")->GetPos().left, 182);
  EXPECT_EQ(pm.FindControl("b")->GetPos().right, 290);
  // The inset leaves a bottom of 200-10 = 190, and b's bottom padding of 20 brings it to 170.
  EXPECT_EQ(pm.FindControl("b")->GetPos().bottom, 170);
}

// A stretching layout too small for its fixed contents is not squeezed: it
// takes what they need and the layout above that scrolls scrolls to them.
TEST(LayoutBuilder, AStretchingLayoutGetsTheRoomItsContentsNeedAndTheOneAboveScrolls) {
  UseSkin({{"view/Test.xml", R"(<Window size="300,200">
    <VerticalLayout name="page" vscrollbar="true">
      <VerticalLayout name="body" inset="0,10,0,10" childpadding="4">
        <Control name="graph" height="150"/>
        <HorizontalLayout name="row" height="30"><Button name="last" text="Reset"/></HorizontalLayout>
      </VerticalLayout>
    </VerticalLayout></Window>)"}});
  RecordingWindow window;
  // The window opens 120 high, less than the 204 that body needs, so page must scroll by 84.
  ASSERT_TRUE(Open(window, 300, 120)) << window.GetLayoutError();
  CPaintManagerUI& pm = window.GetPaintManager();
  pm.Resize(300, 120);
  auto* page = dynamic_cast<CContainerUI*>(pm.FindControl("page"));
  ASSERT_NE(page, nullptr);
  // 10 + 150 + 4 + 30 + 10.
  EXPECT_EQ(pm.FindControl("body")->GetHeight(), 204);
  EXPECT_EQ(page->GetScrollRange().cy, 204 - 120);
  // Scrolling to the end of the range and laying out again must bring the last button inside the
  // page's client area.
  page->SetScrollPos({0, page->GetScrollRange().cy});
  pm.Resize(300, 120);
  EXPECT_LE(pm.FindControl("last")->GetPos().bottom, page->ClientRect().bottom);
}

// A text that does not show whole leads its control's tooltip; one that does
// leaves the tooltip as the layout gave it.
TEST(LayoutBuilder, ATextThatDoesNotShowWholeIsInTheTooltip) {
  UseSkin({{"view/Test.xml", R"(<Window size="300,200">
    <VerticalLayout>
      <Label name="short" text="Online" width="120" height="20" tooltip="The device answers"/>
      <Label name="elided" text="Unknown: the device was off the line" width="80" height="20" endellipsis="true"/>
      <Label name="both" text="Unknown: the device was off the line" width="80" height="20" endellipsis="true" tooltip="Status"/>
      <Label name="lines" text="Device 1 was off the line: what it holds is unknown. Read it, or write the console's values." width="120" height="34" multiline="true" endellipsis="true"/>
      <Label name="tall" text="Reset" width="120" height="6"/>
    </VerticalLayout></Window>)"}});
  RecordingWindow window;
  ASSERT_TRUE(Open(window, 300, 200)) << window.GetLayoutError();
  CPaintManagerUI& pm = window.GetPaintManager();
  const struct {
    const char* name;
    TextFit fit;
    // A text that fits keeps the given tooltip; an elided one becomes the tooltip, followed on a
    // new line by any tooltip the layout gave; a label 6 high cuts its text.
    const char* tooltip;
  } cases[] = {
      {"short", TextFit::kWhole, "The device answers"},
      {"elided", TextFit::kElided, "Unknown: the device was off the line"},
      {"both", TextFit::kElided, "Unknown: the device was off the line\nStatus"},
      {"lines", TextFit::kElided,
       "Device 1 was off the line: what it holds is unknown. Read it, or write the console's values."},
      {"tall", TextFit::kCut, "Reset"},
  };
  for (const auto& c : cases) {
    // Names the case in any failure reported inside this loop.
    SCOPED_TRACE(c.name);
    CControlUI* label = pm.FindControl(c.name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->TextFitting(), c.fit);
    EXPECT_EQ(label->ShownToolTip(), c.tooltip);
  }
}

}  // namespace
}  // namespace velmora::ui
