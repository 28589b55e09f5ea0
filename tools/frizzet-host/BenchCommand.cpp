#include <cstdio>

#include "tools/frizzet-host/Bench.h"
#include "tools/frizzet-host/Commands.h"
#include "tools/frizzet-host/PluginMessages.h"
#include "tools/frizzet-host/PluginSession.h"
#include "tools/frizzet-host/Render.h"

namespace fz::tool {

namespace {
constexpr double kBenchTempo = 120.0;
}

int runBench(const BenchOptions& options) {
  for (const std::string& text : options.state.sets) parseAssignment(text, "--set");
  StateOptions state = options.state;
  state.firstProgramByDefault = false;  // the plug-in as it loads, unless a program is asked for
  readStateFiles(state);
  useLibraryFolder(options.library);

  const SilencedPluginMessages silenced(options.quiet);
  auto plugin = loadPlugin(options.pluginPath);
  preparePlugin(*plugin, options.sampleRate, options.blockSize);
  const ParameterLookup lookup(*plugin);
  const std::string programName = applyState(*plugin, state, lookup);
  HostSetup running;
  running.tempo = kBenchTempo;
  running.playing = true;
  plugin->startTransport(running, options.sampleRate);

  BenchPlan plan;
  plan.sampleRate = options.sampleRate;
  plan.blockSize = options.blockSize;
  plan.seconds = options.seconds;
  plan.runs = options.runs;
  plugin->resume();
  const BenchResult result = benchPlugin(*plugin, plan);
  plugin->suspend();

  std::printf("Plug-in: %s, program %d \"%s\"\n", plugin->effectName().c_str(), plugin->getProgram() + 1,
              programName.c_str());
  std::printf("Bench: %d runs of %.2f s at %.0f Hz in blocks of %d, transport playing at %.1f BPM\n", plan.runs,
              plan.seconds, plan.sampleRate, plan.blockSize, kBenchTempo);
  std::printf("Runs:");
  for (const double run : result.nanosecondsPerFrame) std::printf(" %.2f", run);
  std::printf(" ns per frame\n");
  std::printf("CPU time per frame: %.2f ns (median; %.2f to %.2f ns, spread %.1f %%)\n", result.median, result.fastest,
              result.slowest, 100.0 * (result.slowest - result.fastest) / result.median);
  std::printf("Real time: %.3f %% of one core\n", 100.0 * result.realTimeShare);
  return 0;
}

}  // namespace fz::tool
