-- A new Ardour session with the LV2 edition of Frizzet, played and saved (run by run.sh):
--   ardour7-lua lv2-create-session.lua SESSION_FOLDER
-- "fx": a stereo audio track, noise into Frizzet: its ports, the factory presets, audio and the
--       Step output with the transport rolling in Host mode, a library program through Bank,
--       Volume 0. "notes": a MIDI track, where Ardour routes the track's MIDI to Frizzet. "perform":
--       a stereo track with Frizzet Perform.

local here = debug.getinfo(1, "S").source:match("^@(.*/)") or "./"
local t = dofile(here .. "checks.lua")
local folder = arg[1]

local URI = "urn:mossglade:frizzet"
local PORTS = 920  -- 911 parameters, four audio ports, time, MIDI, notify, bypass, tempo
local PRESETS = 13  -- "Default" and the twelve factory programs

local session, fx = t.new_session(folder)
local processor = ARDOUR.LuaAPI.new_plugin(session, URI, ARDOUR.PluginType.LV2, "")
t.require("Ardour offers the LV2 Frizzet", not processor:isnil())
t.require("Frizzet goes on the stereo track", fx:add_processor_by_index(processor, 1, nil, true) == 0)
local insert = processor:to_insert()
local plugin = insert:plugin(0)
t.check("Frizzet has its ports and takes and gives two channels",
        plugin:parameter_count() == PORTS and insert:input_streams():n_audio() == 2 and
          insert:output_streams():n_audio() == 2,
        string.format("%d ports, %d in, %d out", plugin:parameter_count(), insert:input_streams():n_audio(),
                      insert:output_streams():n_audio()))

-- A fresh instance's ports start at their defaults, the first factory program ("Bubblegum
-- Stutter"): its Retrigger row holds step 13 (port 411), which the parameters' own defaults leave Off.
local RETRIGGER_STEP_13, HOLD = 411, 2
t.check("a fresh Frizzet's ports hold the first factory program", t.get(insert, RETRIGGER_STEP_13) == HOLD,
        t.get(insert, RETRIGGER_STEP_13))

local labels = {}
for preset in plugin:get_info():get_presets(false):iter() do labels[#labels + 1] = preset.label end
t.check("Default and the twelve factory presets are Ardour's presets", #labels == PRESETS, table.concat(labels, ", "))
local digicore = plugin:preset_by_label("Digicore Dice")
t.check("loading the preset \"Digicore Dice\" sets its Seed 777",
        digicore ~= nil and plugin:load_preset(digicore) and t.eventually(function()
          return t.near(t.get(insert, t.SEED), 777)
        end), t.get(insert, t.SEED))

t.play_in_host_mode(session, fx, insert)

-- A library program through Bank (0..1 over the banks): the second bank's program. The host's
-- ports keep their values; the plug-in's own change, and Loaded moves on.
t.set(insert, t.BANK, 1)
t.check("Bank at the second bank loads its program",
        t.eventually(function() return t.near(t.get(insert, t.LOADED), t.LOADED_STEP) end), t.get(insert, t.LOADED))

-- Leaves Volume 0.8 and Pan 0.25, changed after the library program: the saved session must keep them.
t.silence_and_back(fx, insert)
t.require("the transport stops", t.stop(session))
t.check("Active is 0 once the transport stops", t.eventually(function() return t.get(insert, t.ACTIVE) == 0 end))

-- On a MIDI track after an instrument, the track's MIDI reaches Frizzet's MIDI input.
local synth = ARDOUR.LuaAPI.new_plugin_info("https://community.ardour.org/node/7596", ARDOUR.PluginType.LV2)
t.require("Ardour has its Reasonable Synth", not synth:isnil())
local notes = session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
                                     ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false, synth, nil, nil, 1,
                                     "notes", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true,
                                     false):front()
local gated = ARDOUR.LuaAPI.new_plugin(session, URI, ARDOUR.PluginType.LV2, "")
t.require("a second Frizzet goes on the MIDI track after the instrument",
          notes:add_processor_by_index(gated, 1, nil, true) == 0)
local gate = gated:to_insert()
t.check("Ardour routes the track's MIDI to Frizzet after the instrument",
        gate:input_streams():n_midi() == 1 and gate:input_map(0):get(ARDOUR.DataType("midi"), 0) == 0)

-- Frizzet Perform on a stereo track of its own: its ports in real units, the same presets, Host
-- mode, and a volume in percent that the saved session must keep.
local PERFORM_URI = "urn:mossglade:frizzet:perform"
local PERFORM_PORTS = 49  -- 37 controls, three status values, audio, time, MIDI, notify, bypass, tempo
local P_VOLUME, P_TRIGGER, P_SEED, P_STEP, P_ACTIVE = 0, 4, 9, 38, 39
local performing = session:new_audio_track(2, 2, nil, 1, "perform", ARDOUR.PresentationInfo.max_order,
                                           ARDOUR.TrackMode.Normal, true):front()
performing:add_processor_by_index(ARDOUR.LuaAPI.new_luaproc(session, "ACE Noise"), 0, nil, true)
local performer = ARDOUR.LuaAPI.new_plugin(session, PERFORM_URI, ARDOUR.PluginType.LV2, "")
t.require("Ardour offers Frizzet Perform", not performer:isnil())
t.require("Frizzet Perform goes on its stereo track", performing:add_processor_by_index(performer, 1, nil, true) == 0)
local pinsert = performer:to_insert()
local pplugin = pinsert:plugin(0)
t.check("Frizzet Perform has its ports", pplugin:parameter_count() == PERFORM_PORTS, pplugin:parameter_count())
t.check("Frizzet Perform's Volume starts at 100 %", t.near(t.get(pinsert, P_VOLUME), 100), t.get(pinsert, P_VOLUME))
local performLabels = {}
for preset in pplugin:get_info():get_presets(false):iter() do performLabels[#performLabels + 1] = preset.label end
t.check("Frizzet Perform has the same thirteen presets", #performLabels == PRESETS, table.concat(performLabels, ", "))
local performDigicore = pplugin:preset_by_label("Digicore Dice")
t.check("loading \"Digicore Dice\" into Frizzet Perform sets its Seed 777",
        performDigicore ~= nil and pplugin:load_preset(performDigicore) and t.eventually(function()
          return t.near(t.get(pinsert, P_SEED), 777)
        end), t.get(pinsert, P_SEED))
t.set(pinsert, P_TRIGGER, 0)
t.require("the transport rolls for Frizzet Perform", t.roll(session))
local performSteps, performDistinct = {}, 0
t.check("Frizzet Perform's Step moves in Host mode while the transport rolls", t.eventually(function()
  local step = t.get(pinsert, P_STEP)
  if not performSteps[step] then performSteps[step], performDistinct = true, performDistinct + 1 end
  return performDistinct >= 4
end), performDistinct .. " values")
t.check("Frizzet Perform's Active is 1 while the transport rolls", t.get(pinsert, P_ACTIVE) == 1)
t.require("the transport stops again", t.stop(session))
t.set(pinsert, P_VOLUME, 150)

t.check("Ardour saves the session", session:save_state("", false, false, false, false, false) == 0)
close_session()
t.finish()
