-- Helpers of the Ardour session scripts: checks that print "ok - WHAT" or "not ok - WHAT: DETAIL"
-- (run.sh counts those lines), polling, and Frizzet's parameters as Ardour's Lua interface reaches
-- them.

io.stdout:setvbuf("line")

local M = {}

-- Parameter indices.
M.VOLUME, M.PAN, M.TRIGGER, M.SEED, M.BANK, M.LOADED, M.STEP, M.ACTIVE = 0, 2, 4, 8, 9, 16, 17, 18

-- Values of the VST 2 edition are the plug-in's normalized values: Ardour hands them to
-- setParameter as they are, and reads back what getParameter answers. Those of the VST 3 edition
-- are plain values (Ardour converts them through the controller): a choice's number, the Seed
-- itself. Trigger is a choice of four, "Host", "Gate", "Latch", "Free".
M.HOST, M.GATE = 0, 1 / 3
M.SEED_RANGE = 999999
M.LOADED_STEP = 0.0137
M.TYPE = ARDOUR.PluginType.LXVST
M.PARAMETERS = 911
M.EDITION = "VST"

-- The VST 3 edition, for a script run with "vst3" after its folder: plain values, and Ardour's
-- Bypass beside the 911 parameters (it keeps the program change to itself).
function M.use_vst3()
  M.GATE = 1
  M.SEED_RANGE = 1
  M.TYPE = ARDOUR.PluginType.VST3
  M.PARAMETERS = 912
  M.EDITION = "VST 3"
end

M.SAMPLE_RATE = 48000
M.SAMPLES_PER_BEAT = 24000  -- a new session's 120 BPM at 48 kHz

M.SESSION_NAME = "frizzet"

function M.check(what, condition, detail)
  if condition then
    print("ok - " .. what)
  else
    print("not ok - " .. what .. (detail and (": " .. tostring(detail)) or ""))
  end
  return condition
end

-- Stops the script: what follows depends on this.
function M.require(what, condition, detail)
  if not M.check(what, condition, detail) then error("cannot go on without: " .. what, 0) end
end

function M.near(value, expected, tolerance)
  return value ~= nil and math.abs(value - expected) <= (tolerance or 1e-6)
end

-- Polls condition every 20 ms until it holds or about `seconds` have passed.
function M.eventually(condition, seconds)
  local waited = 0
  while not condition() do
    if waited >= (seconds or 10) * 1000000 then return false end
    ARDOUR.LuaAPI.usleep(20000)
    waited = waited + 20000
  end
  return true
end

function M.get(insert, index)
  return (ARDOUR.LuaAPI.get_plugin_insert_param(insert, index, nil))
end

function M.set(insert, index, value)
  return ARDOUR.LuaAPI.set_plugin_insert_param(insert, index, value)
end

-- The track's output peak in dBFS over a short while (-inf for digital silence).
function M.peak(track)
  local meter = track:peak_meter()
  meter:reset_max()
  ARDOUR.LuaAPI.usleep(100000)
  return meter:meter_level(0, ARDOUR.MeterType.MeterPeak)
end

function M.beats(session)
  return session:transport_sample() / M.SAMPLES_PER_BEAT
end

function M.roll(session)
  session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  return M.eventually(function() return session:transport_rolling() end)
end

function M.stop(session)
  session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  return M.eventually(function() return not session:transport_rolling() end)
end

function M.locate(session, beats)
  session:request_locate(math.floor(beats * M.SAMPLES_PER_BEAT), false,
                         ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
  return M.eventually(function() return session:transport_sample() == math.floor(beats * M.SAMPLES_PER_BEAT) end)
end

-- The bytes of a base64 text (Ardour keeps plug-in state in that form).
local BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
function M.decode_base64(text)
  local values = {}
  for i = 1, #BASE64 do values[BASE64:sub(i, i)] = i - 1 end
  local bytes, bits, count = {}, 0, 0
  for c in text:gmatch("[%w%+/]") do
    bits, count = (bits << 6) | values[c], count + 6
    if count >= 8 then
      count = count - 8
      bytes[#bytes + 1] = string.char((bits >> count) & 0xFF)
      bits = bits & ((1 << count) - 1)
    end
  end
  return table.concat(bytes)
end

-- Host mode on the track's insert: Active 0 while the transport stands; rolling, audio comes out,
-- Step moves and Active is 1. Host is the first choice, 0 in either edition.
function M.play_in_host_mode(session, track, insert)
  M.set(insert, M.TRIGGER, M.HOST)
  M.check("Active is 0 in Host mode while the transport stands",
          M.eventually(function() return M.get(insert, M.ACTIVE) == 0 end))
  M.require("the transport rolls", M.roll(session))
  M.check("audio comes out of the track", M.eventually(function() return M.peak(track) > -40 end), M.peak(track))
  local steps, distinct = {}, 0
  M.check("Step moves while the transport rolls", M.eventually(function()
    local step = M.get(insert, M.STEP)
    if not steps[step] then steps[step], distinct = true, distinct + 1 end
    return distinct >= 4
  end), distinct .. " values")
  M.check("Active is 1 while the transport rolls", M.get(insert, M.ACTIVE) == 1)
end

-- Volume 0 silences the track; Volume 0.8 (and Pan 0.25) bring the audio back.
function M.silence_and_back(track, insert)
  M.set(insert, M.VOLUME, 0)
  M.check("Volume 0 silences the track", M.eventually(function() return M.peak(track) < -90 end), M.peak(track))
  M.set(insert, M.VOLUME, 0.8)
  M.set(insert, M.PAN, 0.25)
  M.check("audio comes back at Volume 0.8", M.eventually(function() return M.peak(track) > -40 end), M.peak(track))
end

-- The Frizzet insert on a track, or nil.
function M.frizzet_on(route)
  local i = 0
  while true do
    local processor = route:nth_plugin(i)
    if processor:isnil() then return nil end
    if processor:name() == "Frizzet" then return processor:to_insert() end
    i = i + 1
  end
end

function M.start_engine()
  M.require("the \"None (Dummy)\" backend starts",
            AudioEngine:set_backend("None (Dummy)", "", "") ~= nil and AudioEngine:start(false) == 0)
end

-- A new session on the dummy backend, with the stereo track "fx" that plays noise.
function M.new_session(folder)
  M.start_engine()
  local session = create_session(folder, M.SESSION_NAME, M.SAMPLE_RATE)
  M.require("Ardour creates a session in " .. folder, session ~= nil)
  local fx = session:new_audio_track(2, 2, nil, 1, "fx", ARDOUR.PresentationInfo.max_order,
                                     ARDOUR.TrackMode.Normal, true):front()
  fx:add_processor_by_index(ARDOUR.LuaAPI.new_luaproc(session, "ACE Noise"), 0, nil, true)
  return session, fx
end

-- The saved session reopened, and the Frizzet insert on its track "fx".
function M.reopen_session(folder)
  M.start_engine()
  local session = load_session(folder, M.SESSION_NAME)
  M.require("Ardour reopens the saved session", session ~= nil)
  local fx = session:route_by_name("fx")
  local insert = not fx:isnil() and M.frizzet_on(fx)
  M.require("Frizzet is back on the stereo track", insert)
  return session, insert
end

-- The last line of a script that ran to its end.
function M.finish()
  print("session script finished")
end

return M
