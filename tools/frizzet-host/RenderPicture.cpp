#include "tools/frizzet-host/RenderPicture.h"

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "tools/frizzet-host/StepTimeline.h"
#include "tools/frizzet-host/ToolError.h"

namespace tool {

namespace {

constexpr int kWidth = 1200;
constexpr double kLabelWidth = 96.0;
constexpr double kRightMargin = 8.0;
constexpr double kTitleHeight = 26.0;
constexpr double kRowHeight = 12.0;
constexpr double kLaneHeight = 140.0;
constexpr double kGap = 10.0;
constexpr double kAxisHeight = 18.0;
static_assert(kPictureColumns == static_cast<size_t>(kWidth - kLabelWidth - kRightMargin), "a column a pixel");

struct Rgb {
  double r, g, b;
};
constexpr Rgb kBackground{1.0, 1.0, 1.0};
constexpr Rgb kText{0.15, 0.15, 0.15};
constexpr Rgb kBeatLine{0.88, 0.88, 0.88};
constexpr Rgb kBarLine{0.6, 0.6, 0.6};
constexpr Rgb kStart{0.85, 0.35, 0.1};
constexpr Rgb kHold{0.98, 0.7, 0.45};
constexpr Rgb kMutedRow{0.93, 0.93, 0.93};
constexpr Rgb kChannelColours[2] = {{0.12, 0.35, 0.75}, {0.1, 0.6, 0.35}};

struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

void setColour(cairo_t* cr, const Rgb& c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void label(cairo_t* cr, double x, double y, const std::string& text, double size = 10.0) {
  setColour(cr, kText);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

// Maps frames of the render to x positions in the plot area.
struct TimeAxis {
  size_t frames;
  double plotWidth() const { return kWidth - kLabelWidth - kRightMargin; }
  double x(double frame) const {
    return kLabelWidth + (frames ? frame / static_cast<double>(frames) : 0.0) * plotWidth();
  }
};

void drawBeatLines(cairo_t* cr, const TimeAxis& axis, const HostSetup& host, double sampleRate, double top,
                   double bottom) {
  const double framesPerBeat = sampleRate * 60.0 / host.tempo;
  const double beatsPerBar = host.signature.numerator * 4.0 / host.signature.denominator;
  const double firstBeat = std::ceil(host.startBeat);
  for (double beat = firstBeat;; beat += 1.0) {
    const double frame = (beat - host.startBeat) * framesPerBeat;
    if (frame > static_cast<double>(axis.frames)) break;
    const double barPosition = beat / beatsPerBar;
    setColour(cr, std::fabs(barPosition - std::round(barPosition)) < 1e-9 ? kBarLine : kBeatLine);
    cairo_rectangle(cr, std::round(axis.x(frame)), top, 1.0, bottom - top);
    cairo_fill(cr);
    if (framesPerBeat / static_cast<double>(axis.frames) * axis.plotWidth() < 4.0) break;  // too dense to draw
  }
}

void drawSteps(cairo_t* cr, const TimeAxis& axis, const PictureSteps& steps, double top) {
  const FrizzetPattern& pattern = steps.pattern;
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    const double y = top + t * kRowHeight;
    label(cr, 4.0, y + kRowHeight - 2.0, kDeviceNames[t], 9.0);
    if (pattern.muted[static_cast<size_t>(t)]) {
      setColour(cr, kMutedRow);
      cairo_rectangle(cr, kLabelWidth, y, axis.plotWidth(), kRowHeight - 1.0);
      cairo_fill(cr);
      continue;
    }
    // Runs of one step, each drawn as a cell; a Start cell gets a dark edge where it begins.
    for (size_t i = 0; i < steps.timeline.size(); ++i) {
      const StepRun& run = steps.timeline[i];
      if (run.step < 0) continue;
      const size_t end = i + 1 < steps.timeline.size() ? steps.timeline[i + 1].firstFrame : axis.frames;
      const int32_t value = pattern.steps[static_cast<size_t>(t)][static_cast<size_t>(run.step)];
      const double x0 = axis.x(static_cast<double>(run.firstFrame));
      const double x1 = axis.x(static_cast<double>(std::min(end, axis.frames)));
      if (value == StepStart || value == StepHold) {
        setColour(cr, kHold);
        cairo_rectangle(cr, x0, y, x1 - x0, kRowHeight - 1.0);
        cairo_fill(cr);
      }
      if (value == StepStart) {
        setColour(cr, kStart);
        cairo_rectangle(cr, x0, y, std::min(2.0, x1 - x0), kRowHeight - 1.0);
        cairo_fill(cr);
      }
    }
  }
}

void drawWaveform(cairo_t* cr, const TimeAxis& axis, const WaveformSummary& summary, double top,
                  const std::string& name) {
  label(cr, 4.0, top + 14.0, name);
  const double middle = top + kLaneHeight / 2.0;
  setColour(cr, kBarLine);
  cairo_rectangle(cr, kLabelWidth, middle, axis.plotWidth(), 1.0);
  cairo_fill(cr);
  for (size_t c = 0; c < summary.channelCount(); ++c) {
    setColour(cr, kChannelColours[c % 2], 0.65);
    const std::vector<WaveformColumn>& columns = summary.channel(c);
    // The input, without the tail, ends before the output: its last columns are never reached.
    for (size_t column = 0; column < columns.size() && columns[column].reached; ++column) {
      const double scale = kLaneHeight / 2.0 - 2.0;
      const double yHigh = middle - std::clamp(static_cast<double>(columns[column].high), -1.0, 1.0) * scale;
      const double yLow = middle - std::clamp(static_cast<double>(columns[column].low), -1.0, 1.0) * scale;
      cairo_rectangle(cr, kLabelWidth + static_cast<double>(column), yHigh, 1.0, std::max(1.0, yLow - yHigh));
      cairo_fill(cr);
    }
  }
}

void drawSecondsAxis(cairo_t* cr, const TimeAxis& axis, double sampleRate, double top) {
  const double seconds = static_cast<double>(axis.frames) / sampleRate;
  const double stepSeconds = seconds > 60.0 ? 10.0 : seconds > 12.0 ? 2.0 : seconds > 3.0 ? 0.5 : 0.1;
  for (double s = 0.0; s <= seconds + 1e-9; s += stepSeconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    label(cr, std::min(axis.x(s * sampleRate), kWidth - 40.0), top + 13.0, text, 9.0);
  }
}

cairo_status_t writeToDescriptor(void* closure, const unsigned char* data, unsigned int length) {
  const int descriptor = *static_cast<int*>(closure);
  while (length > 0) {
    const ssize_t written = write(descriptor, data, length);
    if (written <= 0) return CAIRO_STATUS_WRITE_ERROR;
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void writeRenderPicture(int descriptor, const std::string& path, const std::string& title, const WaveformSummary& input,
                        const WaveformSummary& output, size_t frames, double sampleRate, const HostSetup& host,
                        const std::optional<PictureSteps>& steps) {
  const double gridHeight = steps ? kDeviceTypeCount * kRowHeight + kGap : 0.0;
  const double height = kTitleHeight + gridHeight + 2.0 * kLaneHeight + kGap + kAxisHeight;
  std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, static_cast<int>(std::ceil(height))));
  std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
  cairo_select_font_face(cr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  setColour(cr.get(), kBackground);
  cairo_paint(cr.get());

  const TimeAxis axis{frames};
  label(cr.get(), 4.0, 17.0, title, 12.0);
  const double gridTop = kTitleHeight;
  const double inputTop = gridTop + gridHeight;
  const double outputTop = inputTop + kLaneHeight + kGap;
  drawBeatLines(cr.get(), axis, host, sampleRate, gridTop, outputTop + kLaneHeight);
  if (steps) drawSteps(cr.get(), axis, *steps, gridTop);
  drawWaveform(cr.get(), axis, input, inputTop, "Input");
  drawWaveform(cr.get(), axis, output, outputTop, "Output");
  drawSecondsAxis(cr.get(), axis, sampleRate, outputTop + kLaneHeight);

  int target = descriptor;
  if (cairo_surface_write_to_png_stream(surface.get(), writeToDescriptor, &target) != CAIRO_STATUS_SUCCESS)
    throw Failure("cannot write " + path);
}

}  // namespace tool
