// The dynamics controls as a page shows them, painted at 100 % and 200 % into PNG
// files (build/tests/views/shots) for a person to look at next to each other.
#include <gtest/gtest.h>

#include <QDir>

#include "control_window.h"
#include "knob_images.h"

namespace velmora::views {
namespace {

using testing::ControlWindow;
using testing::PanelLayout;

// Page size, used both for the layout passed to PanelLayout and for the window that Open creates.
constexpr int kWidth = 900, kHeight = 420;

std::string Page() {
  // Axis attributes shared by the three enabled Liner controls; the trailing space lets the next
  // attribute follow straight on.
  const std::string axes = "xtext=\"Input (dB)\" ytext=\"Output (dB)\" linewidth=\"2\" ";
  // Opens a Label and leaves its text attribute unclosed, so each use appends the heading and then
  // \"/> to finish the tag.
  const std::string title =
      "<Label height=\"28\" textpadding=\"12,0,0,0\" textcolor=\"#FFE6E8EB\" font=\"1\" text=\"";
  // Two rows: three titled Liner panels sharing the 900 px width, then a disabled Liner, two 16 px
  // spacers and two knobs (200+16+104+16+104 = 440 px). The gain knob sits at 3.5 inside -12..12,
  // and the untitled mix knob sits at its minimum of 0.
  return PanelLayout(
      kWidth, kHeight,
      "<HorizontalLayout height=\"300\" padding=\"8,8,8,0\">"
      "<VerticalLayout padding=\"0,0,8,0\" bkcolor=\"#FF17181B\">" + title + "Noise Gate - IN A\"/>"
      "<Liner name=\"gate\" text=\"T\" type=\"0\" linecolor=\"#FF03C171\" " + axes +
      "xmin=\"-80\" xmax=\"0\" ymin=\"-80\" ymax=\"0\" xvalue=\"-50\" yvalue=\"-50\" "
      "xscaleinterval=\"20\" yscaleinterval=\"20\" padding=\"4,0,4,4\"/></VerticalLayout>"
      "<VerticalLayout padding=\"0,0,8,0\" bkcolor=\"#FF17181B\">" + title + "Compressor - OUT 1\"/>"
      "<Liner name=\"comp\" text=\"T\" ratiotext=\"R\" type=\"2\" linecolor=\"#FFFEA307\" " + axes +
      "xmin=\"-400\" xmax=\"0\" ymin=\"-400\" ymax=\"0\" xvalue=\"-200\" yvalue=\"-200\" "
      "ratio=\"40\" ratiomin=\"0\" ratiomax=\"100\" xscaleinterval=\"100\" yscaleinterval=\"100\" "
      "xscalezoom=\"0.1\" yscalezoom=\"0.1\" padding=\"4,0,4,4\"/></VerticalLayout>"
      "<VerticalLayout bkcolor=\"#FF17181B\">" + title + "Limiter - OUT 1\"/>"
      "<Liner name=\"limit\" text=\"T\" type=\"1\" linecolor=\"#FFFEA307\" " + axes +
      "xmin=\"-40\" xmax=\"0\" ymin=\"-40\" ymax=\"0\" xvalue=\"-10\" yvalue=\"-10\" "
      "xscaleinterval=\"10\" yscaleinterval=\"10\" padding=\"4,0,4,4\"/></VerticalLayout>"
      "</HorizontalLayout>"
      "<HorizontalLayout height=\"104\" padding=\"8,8,8,0\">"
      "<Liner name=\"off\" text=\"T\" type=\"1\" enabled=\"false\" linecolor=\"#FFFEA307\" "
      "xmin=\"-40\" xmax=\"0\" ymin=\"-40\" ymax=\"0\" xvalue=\"-10\" yvalue=\"-10\" width=\"200\" "
      "bkcolor=\"#FF17181B\"/><Control width=\"16\"/>"
      "<Knob name=\"gain\" width=\"104\" text=\"Gain\" bkimage=\"image/knob_ring.png\" "
      "foreimage=\"image/knob_cap.png\" knobsize=\"64\" max=\"12\" min=\"-12\" anglemax=\"270\" "
      "anglemin=\"0\" angleoffset=\"-135\" value=\"3.5\" valuealign=\"right\"/>"
      "<Control width=\"16\"/>"
      "<Knob name=\"mix\" width=\"104\" bkimage=\"image/knob_ring.png\" "
      "foreimage=\"image/knob_cap.png\" knobsize=\"64\" max=\"100\" min=\"0\" anglemax=\"270\" "
      "anglemin=\"0\" angleoffset=\"-135\" value=\"0\" valuealign=\"center\"/>"
      "</HorizontalLayout>");
}

TEST(DynamicsLook, PageRendersAtBothScales) {
  ControlWindow w;
  auto files = testing::KnobImages();
  // Open must succeed before anything else, so a failure stops the test here.
  ASSERT_TRUE(w.Open(Page(), kWidth, kHeight, files));
  // The title labels ask for font 1, which is registered after Open and before either render.
  w.pm().AddFont(1, "Noto Sans CJK SC", 14, true, false, false, false);
  // Checks that the markup produced named controls of the expected types, not just a blank window.
  ASSERT_NE(w.Find<CLinerUI>("comp"), nullptr);
  ASSERT_NE(w.Find<CKnobUI>("gain"), nullptr);
  // Creates the output folder and any missing parents, since QImage::save fails when the folder
  // does not exist.
  QDir().mkpath(VELMORA_SHOT_DIR);
  for (double scale : {1.0, 2.0}) {
    const QImage image = w.Render(scale);
    const QString path = QString(VELMORA_SHOT_DIR "/dynamics@%1x.png").arg(scale);
    // Streams the path into the failure message so a failed write names its file.
    EXPECT_TRUE(image.save(path)) << path.toStdString();
  }
}

}  // namespace
}  // namespace velmora::views
