-- The three saved tables (storage, mudStorage, globalStorage) and their text: a Lua table
-- literal in plain ASCII with sorted keys, read back in an empty environment.
local private = ...
local within, qm, TIMEOUT_TEXT = private.within, private.qm, private.TIMEOUT_TEXT
local G = _G
local type, pairs, ipairs, tostring, error, rawget, rawset, load, select = type, pairs, ipairs, tostring, error, rawget, rawset, load, select
local format, gsub, byte = string.format, string.gsub, string.byte
local mtype, floor, huge, mininteger = math.type, math.floor, math.huge, math.mininteger
local sort, concat = table.sort, table.concat

local MAX_DEPTH = 50
-- Saving a large table takes longer than a script's 0.2 seconds, so writing and reading get a
-- budget of their own.
local BUDGET = private.STORAGE_BUDGET

local function quoted(s)
  return (gsub(format("%q", s), "[\128-\255]", function(c) return "\\" .. byte(c) end))
end

local function number(n)
  if n ~= n or n == huge or n == -huge then return nil end
  if mtype(n) == "integer" then
    -- Its decimal text would read back as a float: the literal's minus applies to 2^63.
    if n == mininteger then return "(-9223372036854775807-1)" end
    return format("%d", n)
  end
  if n == floor(n) and n > -2 ^ 53 and n < 2 ^ 53 then return format("%.1f", n) end
  return format("%.17g", n)
end

local ORDER = { boolean = 1, number = 2, string = 3 }

local function before(a, b)
  local ta, tb = type(a), type(b)
  if ta ~= tb then return ORDER[ta] < ORDER[tb] end
  if ta == "boolean" then return (not a) and b end
  return a < b
end

local ser

local function writeTable(t, seen, depth)
  if seen[t] then error("a table inside itself can't be saved", 0) end
  if depth > MAX_DEPTH then error("tables nested more than " .. MAX_DEPTH .. " deep can't be saved", 0) end
  seen[t] = true
  local keys = {}
  for k in pairs(t) do
    if ORDER[type(k)] and not (type(k) == "number" and number(k) == nil) then keys[#keys + 1] = k end
  end
  sort(keys, before)
  local parts = {}
  for _, k in ipairs(keys) do
    local key, value = ser(k, seen, depth + 1), ser(rawget(t, k), seen, depth + 1)
    if key and value then parts[#parts + 1] = "[" .. key .. "]=" .. value end
  end
  seen[t] = nil
  return "{" .. concat(parts, ",") .. "}"
end

function ser(value, seen, depth)
  local t = type(value)
  if t == "string" then return quoted(value) end
  if t == "boolean" then return tostring(value) end
  if t == "number" then return number(value) end
  if t == "table" then return writeTable(value, seen, depth) end
  return nil
end

-- A text that cannot be read gives nil: the caller keeps the saved text rather than overwrite it.
local function restore(text)
  if type(text) ~= "string" or text == "" then return {} end
  local chunk = load("return " .. text, "=storage", "t", {})
  if not chunk then return nil end
  local result
  local failed = within(BUDGET, function() result = chunk() end)
  if failed or type(result) ~= "table" then return nil end
  return result
end

-- The answer the page last took for each table, so that `changed` sends only what differs.
local heard = {}

local function serialize(name)
  local t = rawget(G, name)
  if type(t) ~= "table" then t = {} end
  local text
  local failed = within(BUDGET, function() text = writeTable(t, {}, 0) end)
  if failed == TIMEOUT_TEXT then return "ERRit took too long to save" end
  if failed then return "ERR" .. failed end
  return "OK" .. text
end

-- `taken`: the page saves this answer, so `changed` compares with it from now on.
function qm.serialize(name, taken)
  local answer = serialize(name)
  if taken then heard[name] = answer end
  return answer
end

-- The tables among those named whose answer differs from the one last handed over, as a list of
-- name, answer, name, answer...
function qm.changed(...)
  local out = {}
  for i = 1, select("#", ...) do
    local name = select(i, ...)
    local answer = serialize(name)
    if answer ~= heard[name] then
      heard[name] = answer
      out[#out + 1] = name
      out[#out + 1] = answer
    end
  end
  return out
end

-- Loads the three tables; answers the names of those whose saved text could not be read.
function qm.setStorage(character, mud, global)
  local unreadable = {}
  local function load(text, name)
    local t = restore(text)
    if t == nil then
      unreadable[#unreadable + 1] = name
      return {}
    end
    return t
  end
  local mudTable = load(mud, "mud")
  rawset(G, "mudStorage", mudTable)
  rawset(G, "globalStorage", load(global, "global"))
  rawset(G, "storage", character == nil and mudTable or load(character, "character"))
  return concat(unreadable, ",")
end

function qm.replaceStorage(name, expected, text)
  if expected ~= nil and serialize(name) ~= "OK" .. expected then return "SKIP" end
  local fresh = restore(text)
  if fresh == nil then return "SKIP" end
  local current = rawget(G, name)
  if type(current) ~= "table" then
    rawset(G, name, fresh)
  else
    for k in pairs(current) do rawset(current, k, nil) end
    for k, v in pairs(fresh) do rawset(current, k, v) end
  end
  return "OK"
end
