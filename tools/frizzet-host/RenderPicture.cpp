#include "tools/frizzet-host/RenderPicture.h"

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include "tools/frizzet-host/StepTimeline.h"
#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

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

// A line at every beat of the time signature (every eighth in 7/8) and a darker one at every bar,
// bars that start between quarter notes included; beat lines are left out where they would be
// less than 4 pixels apart, and so are bar lines.
void drawBeatLines(cairo_t* cr, const TimeAxis& axis, const HostSetup& host, double sampleRate, double top,
                   double bottom) {
  const double framesPerQuarter = sampleRate * 60.0 / host.tempo;
  const double unit = 4.0 / host.signature.denominator;  // a beat of the signature, in quarter notes
  const int64_t beatsPerBar = host.signature.numerator;
  const double pixelsPerUnit =
      unit * framesPerQuarter / static_cast<double>(std::max<size_t>(axis.frames, 1)) * axis.plotWidth();
  const bool beats = pixelsPerUnit >= 4.0;
  if (!beats && pixelsPerUnit * static_cast<double>(beatsPerBar) < 4.0) return;
  const auto first = static_cast<int64_t>(std::ceil(host.startBeat / unit - 1e-9));
  for (int64_t k = first;; ++k) {
    const double frame = (static_cast<double>(k) * unit - host.startBeat) * framesPerQuarter;
    if (frame > static_cast<double>(axis.frames)) break;
    const bool bar = k % beatsPerBar == 0;
    if (!bar && !beats) continue;
    setColour(cr, bar ? kBarLine : kBeatLine);
    cairo_rectangle(cr, std::round(axis.x(frame)), top, 1.0, bottom - top);
    cairo_fill(cr);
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

// "12.5 s" below a minute, "2:30" from a minute on.
std::string timeLabel(double seconds, double step) {
  char text[32];
  if (step >= 60.0) {
    const auto whole = static_cast<int64_t>(std::llround(seconds));
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60));
  } else {
    std::snprintf(text, sizeof text, step < 1.0 ? "%.1f s" : "%.0f s", seconds);
  }
  return text;
}

// Time labels at the smallest round step that keeps them apart at any length.
void drawSecondsAxis(cairo_t* cr, const TimeAxis& axis, double sampleRate, double top) {
  constexpr double kLabelSpacing = 64.0;  // pixels from one label's start to the next
  constexpr double kSteps[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 14400};
  const double seconds = static_cast<double>(axis.frames) / sampleRate;
  const double pixelsPerSecond = seconds > 0.0 ? axis.plotWidth() / seconds : axis.plotWidth();
  double step = kSteps[std::size(kSteps) - 1];
  for (const double candidate : kSteps) {
    if (candidate * pixelsPerSecond >= kLabelSpacing) {
      step = candidate;
      break;
    }
  }
  double previous = -kLabelSpacing;
  for (int64_t n = 0;; ++n) {
    const double s = static_cast<double>(n) * step;
    if (s > seconds + 1e-9) break;
    // The last label is moved in from the right edge; it is left out if that puts it too close.
    const double x = std::min(axis.x(s * sampleRate), kWidth - 40.0);
    if (x - previous < 0.75 * kLabelSpacing) continue;
    label(cr, x, top + 13.0, timeLabel(s, step), 9.0);
    previous = x;
  }
}

// The colours, from the right edge of the title row: the steps' Start and Hold where the grid is
// drawn, and the waveforms' channels.
void drawLegend(cairo_t* cr, bool steps, size_t channels) {
  struct Entry {
    const char* name;
    Rgb colour;
  };
  std::vector<Entry> entries;
  if (steps) entries.insert(entries.end(), {{"Start", kStart}, {"Hold", kHold}});
  if (channels == 1) {
    entries.push_back({"mono", kChannelColours[0]});
  } else {
    entries.insert(entries.end(), {{"left", kChannelColours[0]}, {"right", kChannelColours[1]}});
  }
  double x = kWidth - kRightMargin;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    cairo_set_font_size(cr, 9.0);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, entry->name, &extents);
    x -= extents.x_advance;
    label(cr, x, 17.0, entry->name, 9.0);
    x -= 14.0;
    setColour(cr, entry->colour);
    cairo_rectangle(cr, x, 9.0, 10.0, 9.0);
    cairo_fill(cr);
    x -= 12.0;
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
  drawLegend(cr.get(), steps.has_value(), output.channelCount());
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

}  // namespace fz::tool
