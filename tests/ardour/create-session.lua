-- A new Ardour session with Frizzet on two tracks, played and saved (run by run.sh):
--   ardour7-lua create-session.lua SESSION_FOLDER [vst3]
-- "fx": a stereo audio track, noise into Frizzet: factory programs as presets, audio and the Step
--       value with the transport rolling in Host mode, a library program through Bank, Volume 0.
-- "notes": a MIDI track, an instrument before Frizzet in Gate mode: a note of a region starts it.

local here = debug.getinfo(1, "S").source:match("^@(.*/)") or "./"
local t = dofile(here .. "checks.lua")
local folder = arg[1]
if arg[2] == "vst3" then t.use_vst3() end

local FACTORY_PROGRAMS = {
  "Bubblegum Stutter", "Y2K Tapestop", "Digicore Dice", "Glossy Gate", "Nightcore Chop", "Frizz Crush",
  "Sparkle Delay", "Hyper Roll Build", "Vapor Reverse", "Chipmunk Grain", "8-Bit Stutter", "Chaos Candy (8 beats)",
}
local REASONABLE_SYNTH = "https://community.ardour.org/node/7596"  -- Ardour's own LV2 instrument
local NOTE_START, NOTE_BEATS = 5, 2  -- the region's note, in beats from the start of the session

local session, fx = t.new_session(folder)

-- The stereo track --------------------------------------------------------------------------------
local processor = ARDOUR.LuaAPI.new_plugin(session, "Frizzet", t.TYPE, "")
t.require("Ardour offers Frizzet as a " .. t.EDITION .. " plug-in", not processor:isnil())
t.require("Frizzet goes on the stereo track", fx:add_processor_by_index(processor, 1, nil, true) == 0)
local insert = processor:to_insert()
local plugin = insert:plugin(0)
t.check("Frizzet has its parameters and takes and gives two channels",
        plugin:parameter_count() == t.PARAMETERS and insert:input_streams():n_audio() == 2 and
          insert:output_streams():n_audio() == 2,
        string.format("%d parameters, %d in, %d out", plugin:parameter_count(),
                      insert:input_streams():n_audio(), insert:output_streams():n_audio()))

-- Factory programs as presets.
local labels = {}
for preset in plugin:get_info():get_presets(false):iter() do labels[#labels + 1] = preset.label end
local listed = true
for i, name in ipairs(FACTORY_PROGRAMS) do
  -- Ardour puts the program number before a VST 2 program's name; it lists a VST 3 program list
  -- only with an instance, which finds each by its label.
  local preset = plugin:preset_by_label(name)
  listed = listed and preset ~= nil and preset.valid
  if t.TYPE == ARDOUR.PluginType.LXVST then
    listed = listed and #labels == #FACTORY_PROGRAMS and labels[i] ~= nil and labels[i]:sub(-#name) == name
  end
end
t.check("the twelve factory programs are Ardour's presets, in order", listed, table.concat(labels, ", "))

local digicore = plugin:preset_by_label("Digicore Dice")
t.check("loading the preset \"Digicore Dice\" sets its Seed 777",
        plugin:load_preset(digicore) and t.eventually(function()
          return t.near(t.get(insert, t.SEED), 777 / t.SEED_RANGE)
        end), t.get(insert, t.SEED) * t.SEED_RANGE)
t.check("Ardour names the loaded preset", plugin:last_preset().label == "Digicore Dice", plugin:last_preset().label)

-- The transport in Host mode.
t.play_in_host_mode(session, fx, insert)

-- A library program through Bank: the second bank's only program has Volume 0.35.
t.set(insert, t.BANK, 1)
t.check("Bank at the second bank loads its program", t.eventually(function()
  return t.near(t.get(insert, t.VOLUME), 0.35) and t.near(t.get(insert, t.LOADED), t.LOADED_STEP)
end), string.format("Volume %g, Loaded %g", t.get(insert, t.VOLUME), t.get(insert, t.LOADED)))

-- Leaves Volume 0.8 and Pan 0.25, changed after the library program: the saved session must keep them.
t.silence_and_back(fx, insert)

t.require("the transport stops", t.stop(session))
t.check("Active is 0 once the transport stops", t.eventually(function() return t.get(insert, t.ACTIVE) == 0 end))

-- The MIDI track ----------------------------------------------------------------------------------
local synth = ARDOUR.LuaAPI.new_plugin_info(REASONABLE_SYNTH, ARDOUR.PluginType.LV2)
t.require("Ardour has its Reasonable Synth", not synth:isnil())
-- Without strict I/O: with it, Ardour 7.3 now and then registers the new track's outputs twice
-- while it adds the instrument, and aborts ("Port already exists"), mostly on a busy machine.
local notes = session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
                                     ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false, synth, nil, nil, 1,
                                     "notes", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true,
                                     false):front()
local gated = ARDOUR.LuaAPI.new_plugin(session, "Frizzet", t.TYPE, "")
t.require("a second Frizzet goes on the MIDI track after the instrument",
          notes:add_processor_by_index(gated, 1, nil, true) == 0)
local gate = gated:to_insert()
t.check("Ardour routes the track's MIDI to Frizzet after the instrument",
        gate:input_streams():n_midi() == 1 and gate:input_map(0):get(ARDOUR.DataType("midi"), 0) == 0)

-- Gate mode from the start: a note that reaches Frizzet in another mode leaves the Step value
-- behind when the mode changes to Gate.
t.set(gate, t.TRIGGER, t.GATE)

-- Ardour's Lua cannot make a MIDI region, but it records one: a note from Ardour's virtual
-- keyboard port. The region's notes are then replaced by one note at a known beat.
local keyboard
local _, ports = session:engine():get_ports(ARDOUR.DataType("midi"), ARDOUR.PortList())
for port in ports[2]:iter() do
  if port:name() == "x-virtual-keyboard" then keyboard = port:to_asyncmidiport() end
end
t.require("Ardour has its virtual keyboard port", keyboard ~= nil and not keyboard:isnil())
notes:input():disconnect_all(nil)
notes:input():connect(notes:input():nth(0), keyboard:name(), nil)
local parser = ARDOUR.RawMidiParser()
local function send(bytes)
  for _, byte in ipairs(bytes) do
    if parser:process_byte(byte) then keyboard:write(parser:midi_buffer(), parser:buffer_size(), 0) end
  end
end

notes:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
session:maybe_enable_record(false)
t.require("the transport rolls at the start", t.locate(session, 0) and t.roll(session))
t.require("Ardour records", t.eventually(function() return session:actively_recording() end))
send({ 0x90, 60, 100 })
ARDOUR.LuaAPI.usleep(200000)
send({ 0x80, 60, 0 })
ARDOUR.LuaAPI.usleep(200000)
t.stop(session)
-- Ardour finishes the capture after the transport has stopped.
t.require("the capture ends", t.eventually(function() return session:transport_stopped() end))
session:disable_record(false, false)
notes:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
notes:input():disconnect_all(nil)
t.require("the recording left a MIDI region",
          t.eventually(function() return notes:playlist():region_list():size() == 1 end))

local region
for r in notes:playlist():region_list():iter() do region = r end
local model = region:to_midiregion():model()
local edit = model:new_note_diff_command("one note")
for note in ARDOUR.LuaAPI.note_list(model):iter() do edit:remove(note) end
t.require("the region starts at the start of the session",
          region:position():samples() == 0 and region:start():samples() == 0)
edit:add(ARDOUR.LuaAPI.new_noteptr(0, Temporal.Beats(NOTE_START, 0), Temporal.Beats(NOTE_BEATS, 0), 64, 100))
model:apply_command(session, edit)
region:set_length(Temporal.timecnt_t((NOTE_START + NOTE_BEATS + 3) * t.SAMPLES_PER_BEAT))
t.check("the region holds one note", ARDOUR.LuaAPI.note_list(model):size() == 1)

-- Play the region; sample Active and Step with the position around them.
t.require("Active is 0 in Gate mode without a note",
          t.eventually(function() return t.get(gate, t.ACTIVE) == 0 end),
          string.format("Trigger %g, Active %g, Step %g", t.get(gate, t.TRIGGER), t.get(gate, t.ACTIVE),
                        t.get(gate, t.STEP)))
t.require("the transport rolls two beats before the note", t.locate(session, NOTE_START - 2) and t.roll(session))
local samples = {}
t.eventually(function()
  local before = t.beats(session)
  local active, step = t.get(gate, t.ACTIVE), t.get(gate, t.STEP)
  samples[#samples + 1] = { before = before, after = t.beats(session), active = active, step = step }
  return before > NOTE_START + NOTE_BEATS + 1.5
end, 30)
t.stop(session)

-- Default grid: 4 beats of 4 steps. Counted from the note, step k plays from beat NOTE_START + k / 4;
-- counted from the start of the session it would be 4 steps further. Between the position Lua
-- reads and the step Frizzet shows lie a block (a note takes effect at the start of its block, so
-- one step ahead is allowed) and the library worker's pass that copies the step (two steps behind).
local early, started, counted, wrong, late = 0, nil, 0, {}, 0
for _, sample in ipairs(samples) do
  if sample.after < NOTE_START - 0.25 and sample.active ~= 0 then early = early + 1 end
  if sample.active == 1 and not started then started = sample.before end
  local during = sample.before > NOTE_START + 0.25 and sample.after < NOTE_START + NOTE_BEATS - 0.25
  if sample.active == 1 and during then
    counted = counted + 1
    local step = math.floor(sample.step * 63 + 0.5)
    local lowest = math.floor((sample.before - NOTE_START) * 4) - 2
    local highest = math.floor((sample.after - NOTE_START) * 4) + 1
    if step < lowest or step > highest then
      wrong[#wrong + 1] = string.format("step %d at beat %.2f", step, sample.before)
    end
  end
  if sample.before > NOTE_START + NOTE_BEATS + 0.5 and sample.active ~= 0 then late = late + 1 end
end
t.check("Frizzet in Gate mode stands before the note", early == 0, early .. " samples with Active 1")
t.check("Frizzet in Gate mode starts on the region's note", started ~= nil and started > NOTE_START - 0.25,
        started and string.format("first seen playing at beat %.2f", started) or "never seen playing")
t.check("its steps count from the note", counted >= 3 and #wrong == 0,
        counted .. " samples during the note; " .. table.concat(wrong, ", "))
t.check("it stops when the note ends", late == 0, late .. " samples with Active 1 after the note")

t.check("Ardour saves the session", session:save_state("", false, false, false, false, false) == 0)
close_session()
t.finish()
