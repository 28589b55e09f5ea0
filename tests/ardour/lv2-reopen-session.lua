-- The session that lv2-create-session.lua saved, reopened by a new Ardour (run by run.sh):
--   ardour7-lua lv2-reopen-session.lua SESSION_FOLDER
-- Frizzet's ports come back from the session file and its own values from the state Ardour keeps
-- beside it (the state chunk of the VST 2 edition); the library selection loads nothing over them.

local here = debug.getinfo(1, "S").source:match("^@(.*/)") or "./"
local t = dofile(here .. "checks.lua")
local folder = arg[1]

local session, insert = t.reopen_session(folder)

ARDOUR.LuaAPI.usleep(300000)
t.check("the ports come back (Volume 0.8, Pan 0.25, Bank 1, Trigger Host)",
        t.near(t.get(insert, t.VOLUME), 0.8) and t.near(t.get(insert, t.PAN), 0.25) and t.get(insert, t.BANK) == 1 and
          t.get(insert, t.TRIGGER) == 0,
        string.format("Volume %g, Pan %g, Bank %g, Trigger %g", t.get(insert, t.VOLUME), t.get(insert, t.PAN),
                      t.get(insert, t.BANK), t.get(insert, t.TRIGGER)))
t.check("the restored library program is not loaded again", t.near(t.get(insert, t.LOADED), t.LOADED_STEP),
        t.get(insert, t.LOADED))

-- Frizzet Perform comes back on its track with the volume set in percent and the preset's Seed.
local performing = session:route_by_name("perform")
local pinsert = nil
for i = 0, 8 do
  local processor = not performing:isnil() and performing:nth_plugin(i) or nil
  if processor == nil or processor:isnil() then break end
  if processor:name() == "Frizzet Perform" then pinsert = processor:to_insert() end
end
t.require("Frizzet Perform is back on its track", pinsert)
t.check("Frizzet Perform's ports come back (Volume 150 %, Seed 777)",
        t.near(t.get(pinsert, 0), 150) and t.near(t.get(pinsert, 9), 777),
        string.format("Volume %g, Seed %g", t.get(pinsert, 0), t.get(pinsert, 9)))

-- Saved anew, the state Ardour keeps for the plug-in holds the library program's name.
t.require("Ardour saves the reopened session", session:save_state("", false, false, false, false, false) == 0)
local name, found = "Bravo One", false
local listing = io.popen('find "' .. folder .. '/plugins" -name state.ttl')
for path in listing:lines() do
  local file = io.open(path, "r")
  local text = file and file:read("a") or ""
  if file then file:close() end
  for encoded in text:gmatch('"+([%w%+/=%s]+)"+%^%^xsd:base64Binary') do
    if t.decode_base64(encoded):find("FRZ1" .. string.char(#name) .. name, 1, true) then found = true end
  end
end
listing:close()
t.check("the reopened Frizzet's state holds the library program's name \"" .. name .. "\"", found)

close_session()
t.finish()
