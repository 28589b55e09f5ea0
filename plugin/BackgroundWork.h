#pragma once
// The work a plug-in does beside its audio blocks (reading files, say), in terms every format can
// drive: a format whose host lends a worker thread runs it there and on its audio thread; without
// one the plug-in runs it on a thread of its own (WorkThread::Own) and offers none.

#include <array>
#include <cstdint>

namespace drel {

// Who runs a plug-in's background work: a thread of the plug-in's own, or the host's threads
// through Plugin::backgroundWork.
enum class WorkThread { Own, Host };

// One job as plain data, for a host to copy between threads; what it names is the plug-in's.
struct BackgroundJob {
  std::array<int32_t, 2> subject{-1, 0};
  bool done = false;  // run did the work; apply takes its result
};

// Threads: start and run on a thread that may block (the host's worker), the others on the
// audio thread. One job is under way at a time: takeJob is asked again only once the result of
// the last one was applied or dropped. None of them throws.
class BackgroundWork {
 public:
  // What needs doing once before any job (a scan of files, say).
  virtual void start() noexcept = 0;
  virtual void run(BackgroundJob& job) noexcept = 0;

  // Before a block: the next job, when there is one (false while start has not finished).
  virtual bool takeJob(BackgroundJob& job) noexcept = 0;
  // The result of the job run last.
  virtual void apply() noexcept = 0;
  // Before a block: the work that needs no other thread; true when it changed the plug-in's
  // values.
  virtual bool serve() noexcept = 0;
  // After a block: what the plug-in updates from the block it played.
  virtual void finishBlock() noexcept = 0;

 protected:
  ~BackgroundWork() = default;
};

}  // namespace drel
