// SPDX-License-Identifier: MIT
// A small VST 2 host that measures one plug-in the way `frizzet-host bench` does, built for the
// target by bench/arm-counts.sh and run under qemu-user with insn-count.c. It opens the plug-in
// at 48 kHz and the given block size, waits for Frizzet's library worker, applies a program and
// parameter values, resumes and feeds a stereo signal (220 Hz and 330 Hz tones with noise, one
// second, repeated) with the transport playing at 120 BPM in 4/4: one second unmeasured, then the
// measured frames, between two calls of insn_mark that the counting plug-in brackets.
//
//   bench-host PLUGIN.so [--block N] [--seconds S] [--program N] [--set NAME=NUMBER|NAME=@TEXT]...
//
// NAME is a parameter's index or its name in any case ("LOFI 1"). NUMBER is a normalised value;
// @TEXT is parsed by the plug-in, or else the first of 257 evenly spaced values whose display is
// TEXT is taken, as frizzet-host does. Prints the frames measured and two checks that the state
// sounds (the RMS of the output and of output minus input, one sample per block).
#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vst2/Vst2.h"

namespace vst = drel::vst2;

namespace {

constexpr double kRate = 48000.0;
constexpr double kTempo = 120.0;
constexpr int32_t kFrizzetId = drel::fourCharCode('M', 'g', 'F', 'z');
constexpr int kBankIndex = 9;
constexpr int kActiveIndex = 18;

vst::VstTimeInfo timeInfo;
double samplePos = 0.0;
double ppqPos = 0.0;

intptr_t hostCallback(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == vst::audioMasterVersion) return 2400;
  if (opcode != vst::audioMasterGetTime) return 0;
  timeInfo = {};
  timeInfo.samplePos = samplePos;
  timeInfo.sampleRate = kRate;
  timeInfo.ppqPos = ppqPos;
  timeInfo.tempo = kTempo;
  timeInfo.barStartPos = std::floor(ppqPos / 4.0) * 4.0;
  timeInfo.timeSigNumerator = 4;
  timeInfo.timeSigDenominator = 4;
  timeInfo.flags = vst::kVstTimeSigValid | vst::kVstTransportPlaying | vst::kVstTempoValid | vst::kVstPpqPosValid |
                   vst::kVstBarsValid;
  return reinterpret_cast<intptr_t>(&timeInfo);
}

// The counting plug-in snapshots the instruction count when this is entered: it must stay a call.
extern "C" __attribute__((noinline, used)) void insn_mark(int phase) { asm volatile("" ::"r"(phase) : "memory"); }

std::string display(vst::AEffect* e, int index) {
  char text[512] = {};
  e->dispatcher(e, vst::effGetParamDisplay, index, 0, text, 0);
  return text;
}

// The worker scans the (empty) library, then answers a poke of the Active status value.
void waitForWorker(vst::AEffect* e) {
  for (int i = 0; i < 20000 && display(e, kBankIndex) == "scanning..."; ++i) usleep(1000);
  for (int pass = 0; pass < 2; ++pass) {
    e->setParameter(e, kActiveIndex, 0.5f);
    for (int i = 0; i < 20000 && e->getParameter(e, kActiveIndex) == 0.5f; ++i) usleep(1000);
  }
}

int findParameter(vst::AEffect* e, const std::string& key) {
  if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos) {
    const int index = std::atoi(key.c_str());
    return index < e->numParams ? index : -1;
  }
  int found = -1;
  for (int i = 0; i < e->numParams; ++i) {
    char name[512] = {};
    e->dispatcher(e, vst::effGetParamName, i, 0, name, 0);
    if (strcasecmp(name, key.c_str()) != 0) continue;
    if (found >= 0) return -1;  // ambiguous
    found = i;
  }
  return found;
}

bool setByText(vst::AEffect* e, int index, const std::string& wanted) {
  std::string text = wanted;
  if (e->dispatcher(e, vst::effString2Parameter, index, 0, text.data(), 0)) return true;
  for (int k = 0; k <= 256; ++k) {
    e->setParameter(e, index, static_cast<float>(k) / 256.0f);
    if (strcasecmp(display(e, index).c_str(), wanted.c_str()) == 0) return true;
  }
  return false;
}

bool applySetting(vst::AEffect* e, const std::string& setting) {
  const size_t equals = setting.find('=');
  const int index = equals == std::string::npos ? -1 : findParameter(e, setting.substr(0, equals));
  if (index < 0) return false;
  const std::string value = setting.substr(equals + 1);
  if (!value.empty() && value[0] == '@') return setByText(e, index, value.substr(1));
  e->setParameter(e, index, std::strtof(value.c_str(), nullptr));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PLUGIN.so [--block N] [--seconds S] [--program N] [--set NAME=VALUE]...\n",
                 argv[0]);
    return 2;
  }
  int block = 256;
  int program = -1;
  double seconds = 8.0;
  std::vector<std::string> settings;
  for (int a = 2; a + 1 < argc; a += 2) {
    const std::string option = argv[a], value = argv[a + 1];
    if (option == "--block")
      block = std::atoi(value.c_str());
    else if (option == "--seconds")
      seconds = std::atof(value.c_str());
    else if (option == "--program")
      program = std::atoi(value.c_str());
    else if (option == "--set")
      settings.push_back(value);
    else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (argc % 2 != 0 || block < 1 || block > 65536 || !(seconds > 0.0)) {
    std::fprintf(stderr, "bad options\n");
    return 2;
  }

  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  using Entry = vst::AEffect* (*)(vst::HostCallback);
  auto entry = reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
  if (!entry) entry = reinterpret_cast<Entry>(dlsym(library, "main"));
  vst::AEffect* e = entry ? entry(hostCallback) : nullptr;
  if (!e || e->magic != vst::kEffectMagic) {
    std::fprintf(stderr, "%s: no VST 2 effect\n", argv[1]);
    return 1;
  }
  const bool frizzet = e->uniqueID == kFrizzetId;
  e->dispatcher(e, vst::effOpen, 0, 0, nullptr, 0);
  e->dispatcher(e, vst::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  e->dispatcher(e, vst::effSetBlockSize, 0, block, nullptr, 0);
  if (frizzet) waitForWorker(e);
  if (program >= 0) e->dispatcher(e, vst::effSetProgram, 0, program, nullptr, 0);
  for (const std::string& setting : settings)
    if (!applySetting(e, setting)) {
      std::fprintf(stderr, "refused: --set %s\n", setting.c_str());
      return 1;
    }
  if (frizzet) waitForWorker(e);
  e->dispatcher(e, vst::effMainsChanged, 0, 1, nullptr, 0);

  // Whole blocks covering at least a second.
  const long length = (static_cast<long>(kRate) + block - 1) / block * block;
  std::vector<float> left(length), right(length);
  uint32_t noise = 0x2545F491u;
  for (long n = 0; n < length; ++n) {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    const double white = static_cast<double>(noise >> 8) / 16777216.0 - 0.5, t = static_cast<double>(n) / kRate;
    left[n] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 220.0 * t) + 0.3 * white);
    right[n] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 330.0 * t) - 0.2 * white);
  }
  const int outputCount = e->numOutputs > 2 ? e->numOutputs : 2, inputCount = e->numInputs > 2 ? e->numInputs : 2;
  std::vector<float> silence(block);
  std::vector<std::vector<float>> outputBuffers(outputCount, std::vector<float>(block));
  std::vector<float*> inputs(inputCount, silence.data()), outputs(outputCount);
  for (int c = 0; c < outputCount; ++c) outputs[c] = outputBuffers[c].data();

  const long warm = static_cast<long>(kRate), measured = std::lround(seconds * kRate);
  long position = 0;
  double outputEnergy = 0.0, changeEnergy = 0.0;
  for (int phase = 0; phase < 2; ++phase) {
    if (phase == 1) insn_mark(1);
    const long total = phase == 0 ? warm : measured;
    for (long done = 0; done < total;) {
      const int frames = static_cast<int>(total - done < block ? total - done : block);
      if (position + frames > length) position = 0;
      inputs[0] = left.data() + position;
      inputs[1] = right.data() + position;
      e->processReplacing(e, inputs.data(), outputs.data(), frames);
      if (phase == 1) {
        const double out = outputs[0][0], change = outputs[0][0] - inputs[0][0];
        outputEnergy += out * out;
        changeEnergy += change * change;
      }
      samplePos += frames;
      ppqPos += frames / kRate * kTempo / 60.0;
      position += frames;
      done += frames;
    }
    if (phase == 1) insn_mark(2);
  }
  char programName[512] = {};
  e->dispatcher(e, vst::effGetProgramName, 0, 0, programName, 0);
  const double checks = static_cast<double>(measured / block);
  std::printf("program %s\nframes %ld\noutput_rms %.5f\nchange_rms %.5f\n", programName, measured,
              std::sqrt(outputEnergy / checks), std::sqrt(changeEnergy / checks));
  std::fflush(stdout);
  e->dispatcher(e, vst::effMainsChanged, 0, 0, nullptr, 0);
  e->dispatcher(e, vst::effClose, 0, 0, nullptr, 0);
  return 0;
}
