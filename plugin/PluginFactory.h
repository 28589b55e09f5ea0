#pragma once
// The one way a format boundary gets its plug-in: a drel::Plugin, never the concrete class.

#include <memory>

#include "plugin/BackgroundWork.h"
#include "plugin/Log.h"
#include "plugin/Plugin.h"

namespace drel {

// A new instance of the plug-in this library holds, whose background work runs as thread says and
// whose messages go to messages. Throws what the construction throws (std::bad_alloc).
std::unique_ptr<Plugin> createPlugin(WorkThread thread, LogSink messages = {});

}  // namespace drel
