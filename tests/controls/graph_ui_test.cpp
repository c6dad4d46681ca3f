// The EQ graph as a control: built from a layout, painted offscreen, driven by the
// mouse, the keys and the wheel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>

#include "ui_fixture.h"
#include "platform/ui/basic_controls.h"
#include "controls/graph_ui.h"

namespace velmora::controls {
namespace {

using ui::testing::Open;
using ui::testing::RecordingWindow;
using ui::testing::UseSkin;

std::string Layout(const std::string& graph_attributes) {
  return R"(<Window size="700,400">
  <Font id="0" name="Noto Sans CJK SC" size="12" default="true"/>
  <Font id="1" name="Noto Sans CJK SC" size="11"/>
  <Font id="2" name="Noto Sans CJK SC" size="14" bold="true"/>
  <VerticalLayout bkcolor="#FF1F2126">
    <Graph name="graph_input_eq" height="360" bandradius="9" scalefont="1" passfont="2"
           scaletextcolor="#FF9AA0A8" windowbkcolor="#FF141518" textcolor="#FFE6E8EB" )" +
         graph_attributes + R"(/>
    <Button name="other"/>
  </VerticalLayout></Window>)";
}

class Graph : public ::testing::Test {
 protected:
  void Build(const std::string& attributes = "") {
    UseSkin({{"view/Test.xml", Layout(attributes)}});
    window.make_custom = [](const std::string& tag) -> ui::CControlUI* {
      return tag == "Graph" ? CreateGraphControl() : nullptr;
    };
    ASSERT_TRUE(Open(window, 700, 400));
    pm = &window.GetPaintManager();
    graph = dynamic_cast<CGraphUI*>(pm->FindControl("graph_input_eq"));
    ASSERT_NE(graph, nullptr);
    for (int i = 0; i < kEqBandCount; ++i) graph->SetBandLabel(i, std::to_string(i + 1));
    Paint();
  }
  void SetUp() override { Build(); }

  // Paints the window as the screen would, at `scale` times the size.
  QImage Paint(double scale = 1.0) {
    QImage image(int(700 * scale), int(400 * scale), QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(0x17, 0x18, 0x1B));
    QPainter painter(&image);
    pm->Paint(painter, {0, 0, 700, 400});
    return image;
  }
  QPoint Centre(const ui::UiRect& r) { return {r.left + r.width() / 2, r.top + r.height() / 2}; }
  void Click(QPoint p) {
    pm->MouseDown(p.x(), p.y(), false);
    pm->MouseUp(p.x(), p.y());
  }
  void Drag(QPoint from, QPoint to) {
    pm->MouseDown(from.x(), from.y(), false);
    pm->MouseMove(to.x(), to.y());
    pm->MouseUp(to.x(), to.y());
  }
  std::vector<std::pair<ui::WPARAM, ui::LPARAM>> Values() {
    std::vector<std::pair<ui::WPARAM, ui::LPARAM>> out;
    for (const auto& n : window.Of("valuechanged")) out.push_back({n.wParam, n.lParam});
    return out;
  }
  // White pixels in the middle of the plot, where "EQ PASS" is written.
  int PassInk(const QImage& image) {
    const ui::UiRect& p = graph->GetPlotRect();
    const QPoint c = Centre(p);
    int ink = 0;
    for (int x = c.x() - 40; x < c.x() + 40; ++x)
      for (int y = c.y() - 20; y < c.y() + 6; ++y) ink += qGray(image.pixel(x, y)) > 200;
    return ink;
  }
  int ZeroRow() { return graph->GetPlotRect().top + graph->GetPlotRect().height() / 2; }

  RecordingWindow window;
  ui::CPaintManagerUI* pm = nullptr;
  CGraphUI* graph = nullptr;
};

TEST_F(Graph, EveryBandOffDrawsAFlatLineAndEqPass) {
  for (int i = 0; i < kEqBandCount; ++i) graph->SetBandMarkerHidden(i, true);
  QImage image = Paint();
  const ui::UiRect& p = graph->GetPlotRect();
  ASSERT_GT(p.width(), 400);
  // The green curve lies on the 0 dB row across the plot.
  for (int x : {p.left + 30, p.left + p.width() / 3, p.right - 30}) {
    const QColor c = image.pixelColor(x, ZeroRow());
    EXPECT_GT(c.green(), 90) << x;
    EXPECT_LT(c.red(), 40) << x;
  }
  EXPECT_GT(PassInk(image), 20);
  // The pass filters do not count as bands.
  graph->SetHighPass(200, 100, true);
  EXPECT_GT(PassInk(Paint()), 20);
  ASSERT_TRUE(graph->SetBand(30, 100, 0, 100, kShapePeaking, true));
  EXPECT_EQ(PassInk(Paint()), 0);
}

TEST_F(Graph, SetBandRefusesValuesOutsideItsRanges) {
  ASSERT_TRUE(graph->SetBand(4, 1000, 300, 200, kShapeLowShelf, true));
  struct Case {
    int index, frequency, gain, q;
  };
  for (const Case& c : {Case{31, 1000, 0, 100}, Case{-1, 1000, 0, 100}, Case{4, 9, 0, 100},
                        Case{4, 30001, 0, 100}, Case{4, 1000, -1401, 100}, Case{4, 1000, 1401, 100},
                        Case{4, 1000, 0, 49}, Case{4, 1000, 0, 12801}}) {
    EXPECT_FALSE(graph->SetBand(c.index, c.frequency, c.gain, c.q, kShapePeaking, false));
    const EqBand b = graph->GetBand(4);
    EXPECT_EQ(b.frequency, 1000);
    EXPECT_EQ(b.gain, 300);
    EXPECT_EQ(b.q, 200);
    EXPECT_EQ(b.type, kShapeLowShelf);
    EXPECT_TRUE(b.enabled);
  }
  // The edges themselves are accepted; the type is not checked.
  EXPECT_TRUE(graph->SetBand(30, 10, -1400, 50, 42, true));
  EXPECT_TRUE(graph->SetBand(0, 30000, 1400, 12800, kShapePeaking, true));
}

TEST_F(Graph, DraggingAHandleToTheTopGivesTwelveDecibels) {
  ASSERT_TRUE(graph->SetBand(17, 1000, 600, 100, kShapePeaking, true));  // clear of band 16
  ASSERT_TRUE(graph->SetBand(3, 500, 0, 100, kShapeHighPass, true));
  Paint();
  const ui::UiRect& p = graph->GetPlotRect();
  Drag(Centre(graph->GetHandleRects()[17]), {p.left + p.width() / 2, p.top});
  EXPECT_EQ(graph->GetBand(17).gain, 1200);
  EXPECT_EQ(window.Of("selectchanged").back().lParam, 17);
  EXPECT_EQ(Values().back(), std::make_pair(ui::WPARAM(0), ui::LPARAM(17)));
  // The middle of the plot is the geometric middle of 10 Hz .. 30 kHz, 548 Hz.
  EXPECT_EQ(graph->GetBand(17).frequency, 547);
  // One row below the 0 dB row is -0.1 dB on this plot height or less.
  Paint();
  Drag(Centre(graph->GetHandleRects()[17]), {p.left + 100, ZeroRow() + 1});
  EXPECT_EQ(graph->GetBand(17).gain, -2800 / p.height());
  // A pass shape as a band moves only in frequency.
  Paint();
  Drag(Centre(graph->GetHandleRects()[3]), {p.left + 50, p.top});
  EXPECT_EQ(graph->GetBand(3).gain, 0);
  EXPECT_LT(graph->GetBand(3).frequency, 500);
  // Frequencies stay within 20 Hz .. 20 kHz however far the pointer goes.
  Paint();
  Drag(Centre(graph->GetHandleRects()[3]), {p.left + 1, p.top});
  EXPECT_EQ(graph->GetBand(3).frequency, 20);
}

// A purely vertical drag changes the gain alone and a purely horizontal one the
// frequency alone: the handle's column is a whole pixel, its frequency's column
// is not, so reading the frequency back from the pointer moved it (50 -> 49 Hz).
TEST_F(Graph, AVerticalDragKeepsTheFrequencyAndAHorizontalOneTheGain) {
  struct Case {
    int band, frequency, gain;
  };
  for (const Case& c : {Case{3, 50, 0}, Case{9, 130, 300}, Case{17, 1000, -250}, Case{25, 12000, 600}}) {
    SCOPED_TRACE(c.frequency);
    ASSERT_TRUE(graph->SetBand(c.band, c.frequency, c.gain, 100, kShapePeaking, true));
    Paint();
    const QPoint from = Centre(graph->GetHandleRects()[c.band]);
    pm->MouseDown(from.x(), from.y(), false);
    for (int dy : {-10, -25, 15}) {
      pm->MouseMove(from.x(), from.y() + dy);
      EXPECT_EQ(graph->GetBand(c.band).frequency, c.frequency) << dy;
    }
    EXPECT_NE(graph->GetBand(c.band).gain, c.gain);
    pm->MouseMove(from.x(), from.y());
    EXPECT_EQ(graph->GetBand(c.band).gain, c.gain);
    pm->MouseMove(from.x() + 20, from.y());
    EXPECT_EQ(graph->GetBand(c.band).gain, c.gain);
    EXPECT_GT(graph->GetBand(c.band).frequency, c.frequency);
    pm->MouseUp(from.x() + 20, from.y());
  }
}

// The wheel over a handle changes that band's Q at once, selecting it as a click
// would; over the empty plot with nothing selected it changes nothing.
TEST_F(Graph, TheWheelOverAHandleChangesItsQWithoutAClickFirst) {
  ASSERT_TRUE(graph->SetBand(12, 400, 600, 100, kShapePeaking, true));
  ASSERT_TRUE(graph->SetBand(20, 5000, -400, 200, kShapePeaking, true));
  Paint();
  const ui::UiRect& p = graph->GetPlotRect();
  pm->Wheel(p.left + 5, p.top + 5, true);
  EXPECT_EQ(graph->GetSelectedBand(), -1);
  EXPECT_TRUE(Values().empty());
  struct Case {
    int band;
    bool up;
    int q;
  };
  for (const Case& c : {Case{12, true, 110}, Case{20, false, 190}, Case{12, false, 100}}) {
    const QPoint at = Centre(graph->GetHandleRects()[c.band]);
    pm->Wheel(at.x(), at.y(), c.up);
    EXPECT_EQ(graph->GetBand(c.band).q, c.q) << c.band;
    EXPECT_EQ(graph->GetSelectedBand(), c.band);
    EXPECT_EQ(window.Of("selectchanged").back().lParam, c.band);
    EXPECT_EQ(Values().back(), std::make_pair(ui::WPARAM(1), ui::LPARAM(c.band)));
    Paint();
  }
  EXPECT_EQ(window.Of("selectchanged").size(), 3u);  // each change of band, once
  EXPECT_EQ(graph->GetBand(20).q, 190);
}

// Each frequency label sits centred on its grid line: "100" reads as 100 Hz.
TEST_F(Graph, FrequencyLabelsAreCentredOnTheirGridLines) {
  const QImage image = Paint();
  const ui::UiRect& p = graph->GetPlotRect();
  const auto column = [&](double f) { return p.left + p.width() * std::log10(f / 10.0) / std::log10(3000.0); };
  struct Case {
    double below, frequency, above;  // the label and its neighbours
  };
  for (const Case& c : {Case{50, 100, 200}, Case{500, 1000, 2000}, Case{5000, 10000, 20000}}) {
    const int from = static_cast<int>((column(c.below) + column(c.frequency)) / 2);
    const int to = static_cast<int>((column(c.frequency) + column(c.above)) / 2);
    int first = -1, last = -1;
    for (int x = from; x <= to; ++x)
      for (int y = p.bottom + 1; y < p.bottom + 18 && y < image.height(); ++y)
        if (qGray(image.pixel(x, y)) > 90) {
          if (first < 0) first = x;
          last = x;
        }
    ASSERT_GE(first, 0) << c.frequency;
    EXPECT_NEAR((first + last) / 2.0, column(c.frequency), 2.5) << c.frequency;
  }
}

TEST_F(Graph, ArrowKeysMoveOneHertzAndATenthOfADecibel) {
  ASSERT_TRUE(graph->SetBand(9, 200, 70, 100, kShapePeaking, true));
  Paint();
  Click(Centre(graph->GetHandleRects()[9]));
  ASSERT_EQ(pm->GetFocus(), graph);
  struct Step {
    int key, frequency, gain;
  };
  for (const Step& s : {Step{ui::VK_RIGHT, 201, 70}, Step{ui::VK_UP, 201, 80}, Step{ui::VK_UP, 201, 90},
                        Step{ui::VK_DOWN, 201, 80}, Step{ui::VK_LEFT, 200, 80}, Step{'A', 200, 80}}) {
    pm->KeyDown(s.key);
    EXPECT_EQ(graph->GetBand(9).frequency, s.frequency) << s.key;
    EXPECT_EQ(graph->GetBand(9).gain, s.gain) << s.key;
  }
  EXPECT_EQ(Values().size(), 5u);  // the letter sends nothing
  // Held to the limits.
  ASSERT_TRUE(graph->SetBand(9, 20000, 1195, 100, kShapePeaking, true));
  pm->KeyDown(ui::VK_RIGHT);
  pm->KeyDown(ui::VK_UP);
  pm->KeyDown(ui::VK_UP);
  EXPECT_EQ(graph->GetBand(9).frequency, 20000);
  EXPECT_EQ(graph->GetBand(9).gain, 1200);
}

TEST_F(Graph, PassHandlesMoveWithTheMouseAndTheSideKeysOnly) {
  graph->SetHighPass(100, 100, true);
  Paint();
  const ui::UiRect h = graph->GetHighPassRect();
  Drag(Centre(h), {Centre(h).x() + 40, Centre(h).y() + 30});
  EXPECT_TRUE(graph->IsHighPassSelected());
  EXPECT_EQ(graph->GetSelectedBand(), -1);
  EXPECT_GT(graph->GetHighPassFrequency(), 100);
  EXPECT_EQ(Values().back(), std::make_pair(ui::WPARAM(0), ui::LPARAM(128)));
  EXPECT_TRUE(window.Of("selectchanged").empty());  // selecting a pass handle says nothing
  const int f = graph->GetHighPassFrequency();
  const auto sent = Values().size();
  pm->KeyDown(ui::VK_LEFT);
  pm->KeyDown(ui::VK_UP);
  EXPECT_EQ(graph->GetHighPassFrequency(), f - 1);
  EXPECT_EQ(Values().size(), sent + 1);
  // The low-pass handle.
  Paint();
  Drag(Centre(graph->GetLowPassRect()), {graph->GetPlotRect().left + 200, 50});
  EXPECT_TRUE(graph->IsLowPassSelected());
  EXPECT_FALSE(graph->IsHighPassSelected());
  EXPECT_EQ(Values().back(), std::make_pair(ui::WPARAM(0), ui::LPARAM(192)));
  EXPECT_LT(graph->GetLowPassFrequency(), 20000);
}

TEST_F(Graph, TheWheelStepsQByATenthAndNeverBelowAHalf) {
  ASSERT_TRUE(graph->SetBand(12, 400, 600, 60, kShapePeaking, true));  // clear of band 11
  Paint();
  const QPoint c = Centre(graph->GetHandleRects()[12]);
  Click(c);
  pm->Wheel(c.x(), c.y(), false);
  EXPECT_EQ(graph->GetBand(12).q, 50);
  pm->Wheel(c.x(), c.y(), false);
  EXPECT_EQ(graph->GetBand(12).q, 50);
  pm->Wheel(c.x(), c.y(), true);
  EXPECT_EQ(graph->GetBand(12).q, 60);
  EXPECT_EQ(Values().back(), std::make_pair(ui::WPARAM(1), ui::LPARAM(12)));
  // A touchpad stroke worth one notch is one step.
  for (int i = 0; i < 4; ++i) pm->WheelDelta(c.x(), c.y(), 30);
  EXPECT_EQ(graph->GetBand(12).q, 70);
}

TEST_F(Graph, OverlappingHandlesSelectTheLowerBand) {
  ASSERT_TRUE(graph->SetBand(5, 1000, 300, 100, kShapePeaking, true));
  ASSERT_TRUE(graph->SetBand(2, 1000, 300, 100, kShapePeaking, true));
  Paint();
  Click(Centre(graph->GetHandleRects()[5]));
  EXPECT_EQ(graph->GetSelectedBand(), 2);
  EXPECT_EQ(window.Of("selectchanged").back().lParam, 2);
}

TEST_F(Graph, SelectionBlinksAndFocusLossClearsIt) {
  ASSERT_TRUE(graph->SetBand(7, 90, -300, 100, kShapePeaking, true));
  Paint();
  Click(Centre(graph->GetHandleRects()[7]));
  ASSERT_EQ(graph->GetSelectedBand(), 7);
  EXPECT_TRUE(pm->IsTimerArmed(graph, CGraphUI::kBlinkTimer));
  // A fresh selection shrinks first, then swings between 0 and 4 pixels.
  std::vector<int> inflation;
  for (int i = 0; i < 11; ++i) {
    ui::TEventUI tick{ui::UiEvent::kTimer};
    tick.timer_id = CGraphUI::kBlinkTimer;
    graph->DoEvent(tick);
    inflation.push_back(graph->GetBlinkInflation());
  }
  EXPECT_EQ(inflation, (std::vector<int>{-1, 0, 1, 2, 3, 4, 3, 2, 1, 0, 1}));
  // Another control takes the focus: the band is let go and the owner hears it.
  Click(Centre(pm->FindControl("other")->GetPos()));
  EXPECT_EQ(graph->GetSelectedBand(), -1);
  EXPECT_FALSE(pm->IsTimerArmed(graph, CGraphUI::kBlinkTimer));
  EXPECT_EQ(window.Of("killfocus").size(), 1u);
  // A selected pass handle survives the focus loss; a click on empty plot clears it.
  Paint();
  Click(Centre(graph->GetLowPassRect()));
  Click(Centre(pm->FindControl("other")->GetPos()));
  EXPECT_TRUE(graph->IsLowPassSelected());
  Paint();
  Click({graph->GetPlotRect().left + 5, graph->GetPlotRect().top + 5});
  EXPECT_FALSE(graph->IsLowPassSelected());
  EXPECT_FALSE(pm->IsTimerArmed(graph, CGraphUI::kBlinkTimer));
}

TEST_F(Graph, ADisabledGraphTakesNoInput) {
  ASSERT_TRUE(graph->SetBand(7, 90, 0, 100, kShapePeaking, true));
  Paint();
  graph->SetEnabled(false);
  Click(Centre(graph->GetHandleRects()[7]));
  ui::TEventUI key{ui::UiEvent::kKeyDown};
  key.key = ui::VK_UP;
  graph->DoEvent(key);
  EXPECT_EQ(graph->GetSelectedBand(), -1);
  EXPECT_EQ(graph->GetBand(7).gain, 0);
}

class GraphShowingTen : public Graph {
 protected:
  void SetUp() override { Build(R"(showbandnumber="10")"); }
};

TEST_F(GraphShowingTen, TenHandlesButEveryEnabledBandInTheCurve) {
  EXPECT_EQ(graph->GetBandCount(), 10);
  EXPECT_EQ(graph->GetHandleRects().size(), 10u);
  const QImage flat = Paint();
  ASSERT_TRUE(graph->SetBand(20, 2000, 1200, 100, kShapePeaking, true));
  const QImage raised = Paint();
  EXPECT_EQ(graph->GetHandleRects().size(), 10u);
  const int x = graph->GetPlotRect().left +
                int(FrequencyAxis().ToColumn(2000, graph->GetPlotRect().width()));
  const int peak_row = ZeroRow() - 12 * graph->GetPlotRect().height() / 28;
  auto curve_near = [&](const QImage& image) {
    int green = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -2; dy <= 2; ++dy) green = std::max(green, image.pixelColor(x + dx, peak_row + dy).green());
    return green > 90;
  };
  EXPECT_TRUE(curve_near(raised));
  EXPECT_FALSE(curve_near(flat));
  // Its handle is not there to be clicked.
  Click({x, peak_row});
  EXPECT_EQ(graph->GetSelectedBand(), -1);
}

// --- The picture -------------------------------------------------------------------------------

// Pixels of `actual` with no pixel of a near colour within two pixels in `expected`.
int Mismatches(const QImage& actual, const QImage& expected) {
  if (actual.size() != expected.size()) return actual.width() * actual.height();
  int bad = 0;
  auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 40 && std::abs(qGreen(a) - qGreen(b)) <= 40 &&
           std::abs(qBlue(a) - qBlue(b)) <= 40;
  };
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x) {
      const QRgb a = actual.pixel(x, y);
      if (near(a, expected.pixel(x, y))) continue;
      bool found = false;
      for (int dy = -2; dy <= 2 && !found; ++dy)
        for (int dx = -2; dx <= 2 && !found; ++dx) {
          const int u = x + dx, v = y + dy;
          found = u >= 0 && v >= 0 && u < actual.width() && v < actual.height() &&
                  near(a, expected.pixel(u, v));
        }
      bad += !found;
    }
  return bad;
}

// The background, the plot's window and the grid are painted once and reused:
// a change of colour, font or line after a paint shows at the next paint, at
// 100 % and at 200 %, and putting it back gives exactly the picture before.
TEST_F(Graph, TheReusedBackgroundFollowsEveryChange) {
  struct Case {
    const char* attribute;
    const char* changed;
    const char* original;  // as the layout has it, or the control's default
  };
  const Case cases[] = {
      {"windowbkcolor", "#CC2A2D33", "#FF141518"}, {"gridcolor", "#FF806040", "#FF404040"},
      {"scaletextcolor", "#FFFF0000", "#FF9AA0A8"}, {"scalefont", "2", "1"},
      {"bkcolor", "#FF203040", "#00000000"},        {"windowlinecolor", "#FF00FF00", "#FFFFFFFF"},
      {"windowlinewidth", "3", "1"},
  };
  ASSERT_TRUE(graph->SetBand(4, 1200, 600, 200, kShapePeaking, true));
  Paint();
  Click(Centre(graph->GetHandleRects()[4]));
  for (double scale : {1.0, 2.0}) {
    const QImage original = Paint(scale);
    for (const Case& c : cases) {
      graph->SetAttribute(c.attribute, c.changed);
      const QImage changed = Paint(scale);
      EXPECT_FALSE(changed == original) << c.attribute << " at " << scale << "x: the change does not show";
      graph->SetAttribute(c.attribute, c.original);
      EXPECT_TRUE(Paint(scale) == original) << c.attribute << " at " << scale << "x: not back as before";
      graph->SetAttribute(c.attribute, c.changed);
      EXPECT_TRUE(Paint(scale) == changed) << c.attribute << " at " << scale << "x";
      graph->SetAttribute(c.attribute, c.original);
    }
  }
}

TEST_F(Graph, PictureMatchesTheReference) {
  // A technician's typical output EQ: a low cut, a low shelf, two peaks and a high
  // shelf, with band 4 selected.
  graph->SetHighPass(40, 200, true);
  graph->SetLowPass(18000, 100, true);
  ASSERT_TRUE(graph->SetBand(0, 80, 400, 70, kShapeLowShelf, true));
  ASSERT_TRUE(graph->SetBand(3, 250, -500, 150, kShapePeaking, true));
  ASSERT_TRUE(graph->SetBand(4, 1200, 600, 200, kShapePeaking, true));
  ASSERT_TRUE(graph->SetBand(6, 3500, -300, 400, kShapePeaking, true));
  ASSERT_TRUE(graph->SetBand(8, 9000, 350, 70, kShapeHighShelf, true));
  for (int i : {1, 2, 5, 7}) ASSERT_TRUE(graph->SetBand(i, 100 + 900 * i, 0, 100, kShapePeaking, false));
  for (int i = 9; i < kEqBandCount; ++i) graph->SetBandMarkerHidden(i, true);
  Paint();
  Click(Centre(graph->GetHandleRects()[4]));
  const QImage actual = Paint().convertToFormat(QImage::Format_RGB32);
  const QString out = QDir::currentPath() + "/graph_actual.png";
  actual.save(out);
  Paint(2.0).save(QDir::currentPath() + "/graph_actual@2x.png");
  const QString reference = QString(VELMORA_VIEWS_TEST_DATA) + "/graph_reference.png";
  if (std::getenv("VELMORA_UPDATE_REFERENCE")) actual.save(reference);
  QImage expected(reference);
  ASSERT_FALSE(expected.isNull()) << "no reference picture; see " << out.toStdString();
  EXPECT_LE(Mismatches(actual, expected.convertToFormat(QImage::Format_RGB32)), 30)
      << "the graph looks different from " << reference.toStdString() << "; see "
      << out.toStdString();
}

}  // namespace
}  // namespace velmora::controls
