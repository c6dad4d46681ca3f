#pragma once
// The arithmetic of the EQ graph, kept free of any toolkit so that it can be checked
// on numbers: the logarithmic frequency axis, the gain axis, the drawn shape of one
// band (seven control points joined by a clamped cubic spline, then made monotone
// where the band type calls for it) and the summed response of a channel.
//
// The curve is a drawing aid, not a filter simulation: shapes add in screen pixels.
// It is computed in single precision on every paint, as the graph has always drawn it.

#include <array>
#include <cstddef>
#include <vector>

namespace velmora::controls {

inline constexpr int kEqBandCount = 31;
inline constexpr double kEqMinFrequency = 10.0;    // left edge of the plot
inline constexpr double kEqMaxFrequency = 30000.0; // right edge of the plot
inline constexpr double kEqGainSpanDb = 28.0;      // +14 dB at the top, -14 at the bottom

// Band type codes as the graph draws them.
enum EqShape : int {
  kShapeNone = 0,
  kShapePeaking = 1,
  kShapeHighPass = 2,
  kShapeLowPass = 3,
  kShapeHighPass2 = 4,  // drawn like 2; shaded like a band
  kShapeLowPass2 = 5,   // drawn like 3; shaded like a band
  kShapeLowShelf = 6,
  kShapeHighShelf = 7,
};

// Frequency <-> plot column for a plot W pixels wide: x(f) = c log10(f) - d, so that
// x(10) = 0 and x(30000) = W. Each direction caches its factors for the last width.
class FrequencyAxis {
 public:
  double ToColumn(double frequency, int width);
  double ToFrequency(double column, int width);

 private:
  struct Factors {
    int width = -1;
    double c = 0, d = 0;
  };
  static void Update(Factors& f, int width);
  Factors to_column_, to_frequency_;
};

// One band as the graph holds it: frequency in Hz, gain in hundredths of a dB, Q in
// hundredths.
struct EqBand {
  int frequency = 1000;
  int gain = 0;
  int q = 100;
  int type = kShapePeaking;
  bool enabled = false;
};

// The seven control points of a shape (x: plot column, y: pixels above 0 dB).
struct ShapePoints {
  std::array<float, 7> x{}, y{};
};

// The control points of a band's shape; false for type 0, which has no shape.
// `g` is the gain in dB (replaced by -30 for the pass shapes), `q` the Q.
bool MakeShapePoints(float frequency, float g, float q, int type, int width, int height,
                     FrequencyAxis& axis, ShapePoints& out);

// Second derivatives of the cubic spline through `n` points (3..51) with zero slope
// at both ends, by the moment method. False for any other count, for two points on
// one column or when the system has no finite solution (`m` is then not to be used).
bool ClampedSplineMoments(const float* x, const float* y, int n, float* m);

// The spline's value at `at` on interval i (between x[i] and x[i+1]).
float SplineValue(const float* x, const float* y, const float* m, int i, float at);

// One band's contribution in pixels for each of `width` columns, written to
// `columns` (all zero for a disabled band, type 0, a high-pass shape at exactly
// 20 Hz or a low-pass shape at exactly 20 kHz).
void BandColumns(float frequency, float gain_db, float q, int type, bool enabled, int width,
                 int height, FrequencyAxis& axis, float* columns);

// The summed response of a channel: 31 bands, then the high-pass (as type 2) and the
// low-pass (as type 3) filter; `selected` gets the selected band's own shape. Pass
// filters draw at -30 dB whatever their gain. Buffers are reused between calls,
// and each shape's columns are kept with what they were built from: a call
// rebuilds only the shapes that changed (a drag moves one band), then adds them
// up in the same order as ever.
struct EqResponse {
  std::vector<float> total;     // pixels above the 0 dB row, per column
  std::vector<float> selected;  // the selected band alone (zero when none)
  struct Shape {
    EqBand band{-1, 0, 0, kShapeNone, false};
    int type = kShapeNone;
    int width = -1, height = -1;
    std::vector<float> columns;
  };
  std::array<Shape, kEqBandCount + 2> shapes;
  int rebuilt = 0;  // shapes rebuilt by the last call
};
void ComputeResponse(const std::array<EqBand, kEqBandCount>& bands, const EqBand& high_pass,
                     const EqBand& low_pass, int selected_band, int width, int height,
                     FrequencyAxis& axis, EqResponse& out);

// Pixels of `db` decibels on a plot `height` pixels high.
inline double DbToPixels(double db, int height) { return db * height / kEqGainSpanDb; }

// The gain in hundredths of a dB under a pointer at `dy` pixels above the 0 dB row,
// held to +-12 dB. Exact integer arithmetic: a row is worth 2800 / H hundredths.
int DragGain(int dy, int height);

// Gain after one arrow-key step of `tenths` x 0.1 dB, held to +-12 dB.
int StepGain(int gain, int tenths);

}  // namespace velmora::controls
