#pragma once
// Our declaration of the host feature through which a plug-in asks its host to move one of the
// plug-in's own control input ports (offered by mod-host and Carla; Debian's LV2 headers have no
// declaration of it). The host may decline; the plug-in may call it only inside run.

#include <cstdint>

#define FRIZZET_PORT_CHANGE_REQUEST_URI "http://kx.studio/ns/lv2ext/control-input-port-change-request"

extern "C" {

enum PortChangeStatus : int32_t {
  kPortChangeSuccess = 0,
  kPortChangeErrorUnknown = 1,
  kPortChangeErrorInvalidIndex = 2,
};

// The feature's data.
struct PortChangeRequest {
  void* handle;
  // Asks the host to set the input port `index` to `value`.
  PortChangeStatus (*requestChange)(void* handle, uint32_t index, float value);
};

}  // extern "C"
