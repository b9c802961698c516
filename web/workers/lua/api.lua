-- The script API on top of the sandbox: what player code calls to reach the page. Each call
-- becomes an operation the page applies after the request.
local private = ...
local host, raise, qm = private.host, private.raise, private.qm
local G = _G
local type, tostring, tonumber, select, rawget, rawset, error = type, tostring, tonumber, select, rawget, rawset, error
local floor, huge, concat, load = math.floor, math.huge, table.concat, load

local function text(value)
  if value == nil then return "" end
  return tostring(value)
end

function G.send(value) host.send(text(value)) end

function G.echo(value) host.echo(text(value)) end

function G.print(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
  G.echo(concat(parts, "\t"))
end

function G.tempTimer(seconds, fn)
  if type(fn) == "string" then
    local compiled, err = load(fn, "=tempTimer", "t")
    if not compiled then error(err, 2) end
    fn = compiled
  elseif type(fn) ~= "function" then
    return nil
  end
  local ms = (tonumber(seconds) or 0) * 1000
  if not (ms >= 10) then ms = 10 elseif ms > 86400000 then ms = 86400000 end
  return private.addTimer(floor(ms), fn)
end

function G.killTimer(id) return private.killTimer(id) end

function G.registerAnonymousEventHandler(event, fn)
  if type(event) ~= "string" or event == "" then return nil end
  if type(fn) ~= "function" and type(fn) ~= "string" then return nil end
  return private.addHandler(event, fn)
end

function G.killAnonymousEventHandler(id) return private.killHandler(id) end

G.raiseEvent = raise

-- The latest GMCP data by package path, and its events from the shortest prefix on.
function qm.gmcp(package, data)
  return private.guarded(function()
    local parts = {}
    for part in tostring(package):gmatch("[^.]+") do parts[#parts + 1] = part end
    if #parts == 0 then return end
    local node = rawget(G, "gmcp")
    if type(node) ~= "table" then node = {}; rawset(G, "gmcp", node) end
    for i = 1, #parts - 1 do
      local next = rawget(node, parts[i])
      if type(next) ~= "table" then next = {}; rawset(node, parts[i], next) end
      node = next
    end
    rawset(node, parts[#parts], data == nil and {} or data)
    local name = ""
    for i = 1, #parts do
      name = i == 1 and parts[1] or name .. "." .. parts[i]
      raise("gmcp." .. name, "gmcp." .. tostring(package))
    end
  end)
end

rawset(G, "gmcp", {})
