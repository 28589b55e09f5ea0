-- The session that create-session.lua saved, reopened by a new Ardour (run by run.sh):
--   ardour7-lua reopen-session.lua SESSION_FOLDER [vst3]
-- Frizzet on "fx" must come back with the values changed after its library program, its library
-- selection and its program; the state it then gives Ardour must hold the program's name.

local here = debug.getinfo(1, "S").source:match("^@(.*/)") or "./"
local t = dofile(here .. "checks.lua")
local folder = arg[1]
if arg[2] == "vst3" then t.use_vst3() end

local SNAPSHOT = "reopened"

local session, insert = t.reopen_session(folder)
local notes = session:route_by_name("notes")
local gate = not notes:isnil() and t.frizzet_on(notes)
t.require("Frizzet is back on the MIDI track", gate)

-- The library worker passes every few milliseconds: give it time to load over the restored
-- values, which it must not do.
ARDOUR.LuaAPI.usleep(300000)
local volume, pan = t.get(insert, t.VOLUME), t.get(insert, t.PAN)
t.check("the values changed after the library program come back (Volume 0.8, Pan 0.25)",
        t.near(volume, 0.8) and t.near(pan, 0.25), string.format("Volume %g, Pan %g", volume, pan))
t.check("the library selection comes back (Bank at the second bank)", t.get(insert, t.BANK) == 1,
        t.get(insert, t.BANK))
t.check("the trigger modes come back (Host on the stereo track, Gate on the MIDI track)",
        t.get(insert, t.TRIGGER) == t.HOST and t.near(t.get(gate, t.TRIGGER), t.GATE))
local preset = insert:plugin(0):last_preset()
t.check("Ardour names the preset loaded before saving", preset.valid and preset.label == "Digicore Dice",
        preset.label)

-- Ardour keeps the plug-in's state chunk base64-encoded, with the program number it reported.
t.require("Ardour saves the reopened session as a snapshot",
          session:save_state(SNAPSHOT, false, false, false, false, false) == 0)
local file = io.open(folder .. "/" .. SNAPSHOT .. ".ardour", "r")
t.require("the snapshot file can be read", file ~= nil)
local xml = file:read("a")
file:close()
local name = "Bravo One"
local marker = "FRZ1" .. string.char(#name) .. name
local found = nil
if t.TYPE == ARDOUR.PluginType.LXVST then
  for program, encoded in xml:gmatch('<chunk program="(%-?%d+)">([^<]*)</chunk>') do
    if t.decode_base64(encoded):find(marker, 1, true) then found = program end
  end
else
  -- The VST 3 edition's state is the same chunk, in the base64 text Ardour keeps for the component.
  for encoded in xml:gmatch(">([%w%+/=]+)<") do
    if #encoded > 64 and t.decode_base64(encoded):find(marker, 1, true) then found = "state" end
  end
end
t.check("the reopened Frizzet's state holds the library program's name \"" .. name .. "\"", found ~= nil)
if t.TYPE == ARDOUR.PluginType.LXVST then
  t.check("and the number of the program selected before saving", found == "2", found)
end

close_session()
t.finish()
