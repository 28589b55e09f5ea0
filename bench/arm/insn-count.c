// SPDX-License-Identifier: MIT
// A qemu-user TCG plug-in (plug-in API version 1, qemu 7.2) that counts the guest instructions each
// guest thread retires and takes a snapshot of the first thread's count whenever that thread
// enters `insn_mark` (bench-host.c calls it just before and just after its measured blocks). The
// difference of two marks is the exact cost of the measured section: loading, start-up, the
// library worker thread and the warm-up are all left out.
//
//   gcc -shared -fPIC -O2 -I QEMU_SOURCE/include/qemu -o libinsn-count.so insn-count.c
//   qemu-aarch64 -plugin ./libinsn-count.so,out=FILE PROGRAM ...
//
// FILE gets "thread INDEX COUNT" per guest thread (whole run) and "mark K COUNT" (the first
// thread's running count at its K-th entry into insn_mark). Counting is per executed translation
// block, which is exact for code that does not fault half way through a block.
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <qemu-plugin.h>

QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;

enum { kMaxThreads = 256, kMaxMarks = 16, kPad = 8 };

// One counter per thread, each on a cache line of its own.
static uint64_t perThread[kMaxThreads][kPad];
static uint64_t marks[kMaxMarks];
static int markCount;
static const char* outPath;

static void onBlock(unsigned int thread, void* instructions) {
  perThread[thread % kMaxThreads][0] += (uint64_t)(uintptr_t)instructions;
}

// Registered before the block's own counter, so the mark excludes insn_mark's instructions.
static void onMark(unsigned int thread, void* unused) {
  (void)unused;
  if (thread != 0) return;
  if (markCount < kMaxMarks) marks[markCount] = perThread[0][0];
  ++markCount;
}

static void onTranslate(qemu_plugin_id_t id, struct qemu_plugin_tb* tb) {
  (void)id;
  const size_t instructions = qemu_plugin_tb_n_insns(tb);
  if (instructions == 0) return;
  const char* symbol = qemu_plugin_insn_symbol(qemu_plugin_tb_get_insn(tb, 0));
  if (symbol && strcmp(symbol, "insn_mark") == 0)
    qemu_plugin_register_vcpu_tb_exec_cb(tb, onMark, QEMU_PLUGIN_CB_NO_REGS, NULL);
  qemu_plugin_register_vcpu_tb_exec_cb(tb, onBlock, QEMU_PLUGIN_CB_NO_REGS, (void*)(uintptr_t)instructions);
}

static void onExit(qemu_plugin_id_t id, void* unused) {
  (void)id;
  (void)unused;
  FILE* out = outPath ? fopen(outPath, "w") : NULL;
  if (!out) out = stderr;
  for (int t = 0; t < kMaxThreads; ++t)
    if (perThread[t][0]) fprintf(out, "thread %d %llu\n", t, (unsigned long long)perThread[t][0]);
  for (int k = 0; k < markCount && k < kMaxMarks; ++k) fprintf(out, "mark %d %llu\n", k, (unsigned long long)marks[k]);
  if (out != stderr) fclose(out);
}

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc, char** argv) {
  (void)info;
  for (int i = 0; i < argc; ++i) {
    if (strncmp(argv[i], "out=", 4) != 0) {
      fprintf(stderr, "insn-count: unknown option %s\n", argv[i]);
      return -1;
    }
    outPath = strdup(argv[i] + 4);
  }
  qemu_plugin_register_vcpu_tb_trans_cb(id, onTranslate);
  qemu_plugin_register_atexit_cb(id, onExit, NULL);
  return 0;
}
